#pragma once
// Resumable tasks: C++20 coroutines that a component starts and the engine resumes once per frame.
//
//   Task Fetch::download()
//   {
//       auto request = services().http->get(url);
//       auto arrived = wait_until([request] { return request->done; });
//       co_await arrived;           // a named awaiter: see the note on GCC below
//       co_await wait_seconds(2);   // game time: stands still while the time scale is 0
//       co_await next_frame();
//       co_await end_of_frame();
//       co_await other_task();      // runs another task as a step of this one
//   }
//   ...
//   start_task(download());         // runs at once up to its first wait
//
// A task belongs to the component that started it and ends with it: once the component is removed, the
// task is never resumed again. An exception escaping a task is logged at error level and ends that task
// only. The awaitables here work only inside a Task.
//
// GCC 12 destroys the temporaries of a co_await expression twice when a suspended task is destroyed, so a
// condition that captures anything with a destructor is best named before it is awaited (the project builds
// with clang by default, which does not have that fault).

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace pitstop {

class Engine;
class Component;

// What every step of one started task shares: who owns it and whether it may still run.
struct TaskRoot {
    Engine* engine = nullptr;
    Component* owner = nullptr;
    bool cancelled = false;
    bool finished = false;
};

class [[nodiscard]] Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::shared_ptr<TaskRoot> root;
        std::coroutine_handle<> continuation; // the task awaiting this one, when nested
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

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
        void await_resume()
        {
            if (child && child.promise().error)
                std::rethrow_exception(child.promise().error);
        }
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter { handle_ }; }

private:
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

// Awaitables. Each registers the suspended step with the engine of its task.
struct NextFrameAwaiter {
    bool await_ready() { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() {}
};

struct WaitSecondsAwaiter {
    double seconds;
    bool await_ready() { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() {}
};

struct EndOfFrameAwaiter {
    bool await_ready() { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() {}
};

struct WaitUntilAwaiter {
    std::function<bool()> condition;
    bool await_ready() { return condition(); }
    void await_suspend(Task::Handle h);
    void await_resume() {}
};

inline NextFrameAwaiter next_frame() { return {}; }
// Game seconds: the wait stands still while the time scale is 0.
inline WaitSecondsAwaiter wait_seconds(double seconds) { return { seconds }; }
inline EndOfFrameAwaiter end_of_frame() { return {}; }
// Checked once per frame, in the task phase (at once when already true).
inline WaitUntilAwaiter wait_until(std::function<bool()> condition) { return { std::move(condition) }; }

}
