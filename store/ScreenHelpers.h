#pragma once
// Small steps both store screens take on scene references a scene author may have left unset.

#include <pitstop/engine/GameObject.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/engine/ui/Text.h>

#include <string>
#include <vector>

namespace pitstop::store {

inline void set_text(const Ref<Text>& label, const std::string& text)
{
    if (auto* t = label.get())
        t->text = text;
}

inline void set_active(const ObjectRef& object, bool active)
{
    if (auto* o = object.get())
        o->set_active(active);
}

// The element at i, or null when i is outside the list.
template<class T>
const T* at(const std::vector<T>& list, int i)
{
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? &list[static_cast<std::size_t>(i)] : nullptr;
}

}
