#pragma once
// The gun store's component types.
// Each class registers itself (its register_type); this list names the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/store/Store.h>
#include <pitstop/store/WatchVideoStore.h>

namespace pitstop {

inline void register_store_types(Registry& r)
{
    Store::register_type(r);
    WatchVideoStore::register_type(r);
}

}
