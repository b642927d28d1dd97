#pragma once
// Resumable tasks: C++20 coroutines that a component starts and the engine resumes once per frame.
//
//   Task<> Fetch::download()
//   {
//       auto fetching = services().http->fetch(url);  // a named awaiter: see the note on GCC below
//       auto response = co_await fetching;            // Result<HttpResponse>, once the download completes
//       co_await wait_seconds(2);   // game time: stands still while the time scale is 0
//       co_await next_frame();
//       co_await end_of_frame();
//       auto step = picture(url);
//       auto shown = co_await std::move(step); // runs another task as a step of this one; a Task<T> gives its T
//   }
//   ...
//   start_task(download());         // runs at once up to its first wait
//
// A task belongs to the component that started it and ends with it: once the component is removed, the
// task is never resumed again. An exception escaping a task is logged at error level and ends that task
// only. The awaitables here work only inside a Task; an awaitable of a lower layer (Http::fetch) suspends
// through the task's promise (`suspend_until`), so it needs nothing of the engine.
//
// GCC 12 destroys the temporaries of a co_await expression twice when a suspended task is destroyed, so a
// condition that captures anything with a destructor, an awaitable that holds one, and a nested task are
// best named before they are awaited (the project builds with clang by default, which does not have that
// fault).

#include <pitstop/engine/Forward.h>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace pitstop {

// What every step of one started task shares: who owns it and whether it may still run.
struct TaskRoot {
    Engine* engine = nullptr;
    Component* owner = nullptr;
    bool cancelled = false;
    bool finished = false;
};

// What the promise of every Task<T> has, whatever it returns.
struct TaskPromiseBase {
    std::shared_ptr<TaskRoot> root;
    std::coroutine_handle<> continuation; // the task awaiting this one, when nested
    std::exception_ptr error;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template<class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept
        {
            return finished(h.promise());
        }
        void await_resume() noexcept {}
    };

    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception();

    // The ways a step of this task waits; `step` is the suspended coroutine of this promise.
    void suspend_frame(std::coroutine_handle<> step);
    void suspend_seconds(std::coroutine_handle<> step, double seconds);
    void suspend_end_of_frame(std::coroutine_handle<> step);
    // Checked once per frame, in the task phase.
    void suspend_until(std::coroutine_handle<> step, std::function<bool()> condition);

private:
    static std::coroutine_handle<> finished(TaskPromiseBase& promise) noexcept;
};

template<class T = void>
class Task;

template<class T>
struct TaskPromise : TaskPromiseBase {
    std::optional<T> value;
    Task<T> get_return_object();
    void return_value(T v) { value.emplace(std::move(v)); }
};

template<>
struct TaskPromise<void> : TaskPromiseBase {
    Task<void> get_return_object();
    void return_void() {}
};

// A task that ends with a T (void: with nothing). Only a Task<> is started on a component; a Task<T> runs as
// a step of another task, which gets its T from the co_await.
template<class T>
class [[nodiscard]] Task {
public:
    using promise_type = TaskPromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a task from inside another runs it as a step of the outer one.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() { return !child || child.done(); }
        template<class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent)
        {
            child.promise().root = parent.promise().root;
            child.promise().continuation = parent;
            return child;
        }
        T await_resume()
        {
            if (child && child.promise().error)
                std::rethrow_exception(child.promise().error);
            if constexpr (!std::is_void_v<T>)
                return std::move(*child.promise().value);
        }
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter { handle_ }; }

private:
    friend struct TaskPromise<T>;
    friend class Component;
    friend class Engine;
    explicit Task(Handle h) : handle_(h) {}
    void reset()
    {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

template<class T>
Task<T> TaskPromise<T>::get_return_object()
{
    return Task<T>(Task<T>::Handle::from_promise(*this));
}

inline Task<void> TaskPromise<void>::get_return_object()
{
    return Task<void>(Task<void>::Handle::from_promise(*this));
}

// Awaitables. Each registers the suspended step with the engine of its task.
struct NextFrameAwaiter {
    bool await_ready() { return false; }
    template<class P>
    void await_suspend(std::coroutine_handle<P> h) { h.promise().suspend_frame(h); }
    void await_resume() {}
};

struct WaitSecondsAwaiter {
    double seconds;
    bool await_ready() { return false; }
    template<class P>
    void await_suspend(std::coroutine_handle<P> h) { h.promise().suspend_seconds(h, seconds); }
    void await_resume() {}
};

struct EndOfFrameAwaiter {
    bool await_ready() { return false; }
    template<class P>
    void await_suspend(std::coroutine_handle<P> h) { h.promise().suspend_end_of_frame(h); }
    void await_resume() {}
};

struct WaitUntilAwaiter {
    std::function<bool()> condition;
    bool await_ready() { return condition(); }
    template<class P>
    void await_suspend(std::coroutine_handle<P> h) { h.promise().suspend_until(h, std::move(condition)); }
    void await_resume() {}
};

inline NextFrameAwaiter next_frame() { return {}; }
// Game seconds: the wait stands still while the time scale is 0.
inline WaitSecondsAwaiter wait_seconds(double seconds) { return { seconds }; }
inline EndOfFrameAwaiter end_of_frame() { return {}; }
// Checked once per frame, in the task phase (at once when already true).
inline WaitUntilAwaiter wait_until(std::function<bool()> condition) { return { std::move(condition) }; }

}
