#pragma once
// Registers the gun store's components with a registry.
// Each class registers itself (its register_type); this calls each of the folder's classes.

#include <pitstop/engine/Registry.h>
#include <pitstop/store/Store.h>
#include <pitstop/store/WatchVideoStore.h>

namespace pitstop {

inline void register_store_components(Registry& r)
{
    Store::register_type(r);
    WatchVideoStore::register_type(r);
}

}
