#pragma once
// Handles to scene objects and components that read as gone (null) once their target was removed.
// Use them for everything a component keeps: scene references, class-wide singletons, callbacks.

#include <pitstop/engine/Forward.h>

#include <memory>

namespace pitstop {

template<class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target)
    {
        if (target)
            ptr_ = std::static_pointer_cast<T>(target->shared_from_this());
    }
    template<class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get()))
    {
    }

    // Null once the target was removed (even while its memory lives on until the frame ends).
    T* get() const
    {
        auto p = ptr_.lock();
        if (!p || p->removed())
            return nullptr;
        return p.get();
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { ptr_.reset(); }

private:
    std::weak_ptr<T> ptr_;
};

using ObjectRef = Ref<GameObject>;

}
