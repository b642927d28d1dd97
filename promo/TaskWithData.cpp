/*
 * Wraps a target task in one that runs on the owner, and shares a state between them: the target
 * reports into it and the caller polls it. Each side holds the state by shared pointer, so it
 * lasts as long as either needs it.
 */
#include <pitstop/promo/TaskWithData.h>

#include <pitstop/engine/Component.h>

#include <exception>
#include <string>

namespace pitstop {

TaskWithData::TaskWithData(Component& owner, const std::function<Task<>(Yield)>& target)
    : state_(std::make_shared<State>())
{
    owner.start_task(run(owner, target(Yield(state_)), state_));
}

Task<> TaskWithData::run(Component& owner, Task<> target, std::shared_ptr<State> state)
{
    // The waiting caller only learns of the end through `finished`, so an error must still end the run.
    std::exception_ptr error;
    try {
        co_await std::move(target);
    } catch (...) {
        error = std::current_exception();
    }
    // Set before the logging, so the waiting caller is released even if composing the message
    // fails.
    state->finished = true;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            owner.log_error(std::string("Exception in ") + owner.type_name() + " task: " + e.what());
        } catch (...) {
            owner.log_error(std::string("Exception in ") + owner.type_name() + " task");
        }
    }
}

}
