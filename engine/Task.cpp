#include <pitstop/engine/Task.h>

#include <pitstop/engine/Engine.h>

namespace pitstop {

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept
{
    auto& p = h.promise();
    if (p.continuation)
        return p.continuation;
    if (p.root)
        p.root->finished = true;
    return std::noop_coroutine();
}

void Task::promise_type::unhandled_exception()
{
    if (continuation || !root || !root->engine) {
        error = std::current_exception();
        return;
    }
    root->engine->report_task_error(*root, std::current_exception());
}

void NextFrameAwaiter::await_suspend(Task::Handle h)
{
    h.promise().root->engine->wait(h, Engine::WaitKind::Frame);
}

void WaitSecondsAwaiter::await_suspend(Task::Handle h)
{
    h.promise().root->engine->wait(h, Engine::WaitKind::Seconds, seconds);
}

void EndOfFrameAwaiter::await_suspend(Task::Handle h)
{
    h.promise().root->engine->wait(h, Engine::WaitKind::EndOfFrame);
}

void WaitUntilAwaiter::await_suspend(Task::Handle h)
{
    h.promise().root->engine->wait(h, Engine::WaitKind::Until, 0, std::move(condition));
}

}
