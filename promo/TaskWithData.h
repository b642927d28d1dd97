#pragma once
// Runs a task to its end on its owner and keeps the last value that task reported.
//
//   Task<> fetch(int index, TaskWithData::Yield yield) { ...; yield(true); }
//   TaskWithData job(*this, [&](TaskWithData::Yield y) { return fetch(3, std::move(y)); });
//   auto ended = wait_until([job] { return job.finished(); }); // named: see the note in the .cpp files
//   co_await ended;
//   if (auto* ok = std::any_cast<bool>(&job.result())) ...
//
// The task starts at once, on the owning component, so it ends with that component. Copies share the
// same run. Main thread only.

#include <pitstop/engine/Task.h>
#include <pitstop/engine/Forward.h>

#include <any>
#include <functional>
#include <memory>

namespace pitstop {

class TaskWithData {
    struct State {
        std::any result; // empty until the target first reports a value
        bool finished = false;
    };

public:
    // What the target reports its values through; the latest value wins.
    class Yield {
    public:
        void operator()(std::any value) const { state_->result = std::move(value); }

    private:
        friend class TaskWithData;
        explicit Yield(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    TaskWithData(Component& owner, const std::function<Task<>(Yield)>& target);

    const std::any& result() const { return state_->result; }
    // True once the target has ended, also when it ended by an error.
    bool finished() const { return state_->finished; }

private:
    static Task<> run(Component& owner, Task<> target, std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

}
