#pragma once
// Handles to scene objects and components that read as gone (null) once their target was removed.
// Use them for everything a component keeps: scene references, class-wide singletons, callbacks.
// Main thread only: targets are freed on the main thread, so a handle that has not expired points at live
// memory for as long as it is used there, and reading it costs a load, not a lock.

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
        if (target) {
            ptr_ = std::static_pointer_cast<T>(target->shared_from_this());
            raw_ = target;
        }
    }
    template<class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get()))
    {
    }

    // Null once the target was removed (even while its memory lives on until the frame ends).
    T* get() const
    {
        if (ptr_.expired() || raw_->removed())
            return nullptr;
        return raw_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    // Where the target is or was, without a check: for a prefetch of memory about to be read.
    const void* address() const { return raw_; }
    void reset()
    {
        ptr_.reset();
        raw_ = nullptr;
    }

private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;
};

using ObjectRef = Ref<GameObject>;

}
