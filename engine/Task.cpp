/*
 * Links a task's promise to the engine: waits register the suspended step with the root its nested
 * steps share, and a step's end or exception goes to its awaiting parent, or else to the root.
 */
#include <pitstop/engine/Task.h>

#include <pitstop/engine/Engine.h>

namespace pitstop {

std::coroutine_handle<> TaskPromiseBase::finished(TaskPromiseBase& p) noexcept
{
    // Resumes the parent by symmetric transfer; the root stays unfinished because the outer task
    // still runs.
    if (p.continuation)
        return p.continuation;
    if (p.root)
        p.root->finished = true;
    return std::noop_coroutine();
}

void TaskPromiseBase::unhandled_exception()
{
    // A nested step keeps its exception for NestedAwaiter::await_resume to rethrow in the parent.
    if (continuation || !root || !root->engine) {
        error = std::current_exception();
        return;
    }
    root->engine->report_task_error(*root, std::current_exception());
}

void TaskPromiseBase::suspend_frame(std::coroutine_handle<> step)
{
    // Needs root set: a nested step receives its parent's before it first runs.
    root->engine->wait(step, root, Engine::WaitKind::Frame);
}

void TaskPromiseBase::suspend_seconds(std::coroutine_handle<> step, double seconds)
{
    root->engine->wait(step, root, Engine::WaitKind::Seconds, seconds);
}

void TaskPromiseBase::suspend_end_of_frame(std::coroutine_handle<> step)
{
    root->engine->wait(step, root, Engine::WaitKind::EndOfFrame);
}

void TaskPromiseBase::suspend_until(std::coroutine_handle<> step, std::function<bool()> condition)
{
    root->engine->wait(step, root, Engine::WaitKind::Until, 0, std::move(condition));
}

}
