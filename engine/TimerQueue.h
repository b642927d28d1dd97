#pragma once
// The engine's timed calls (`Component::invoke`, `invoke_repeating`, `Engine::schedule`): what is due in a
// frame comes out in order of due time, then of scheduling, each timer at most once per frame.
//
//   queue.add({.owner = Ref<Component>(&c), .operation = "Spawn", .period = 0.5}, game_time + 2);
//   queue.begin_round(game_time + epsilon);
//   while (auto due = queue.next()) call(*due);   // a call may add timers: they wait for the next round
//   queue.end_round();
//
// Cost: a timer that repeats goes, when it fires, to the back of the run of its period. Firing in order
// keeps each run sorted, so the next timer is the earliest of a few run heads and the heap's top, O(1) for
// repeating timers of up to `max_runs` distinct periods; one-shot timers, the first round of a repeating one
// and the periods beyond `max_runs` go through a heap, O(log n). Timers of removed components are dropped as
// they come due, and far-off ones in a sweep once the removals add up to a share of the queue.

#include <pitstop/engine/Ref.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pitstop {

class Component;
struct OperationInfo;

class TimerQueue {
public:
    static constexpr std::size_t max_runs = 8;

    struct Timer {
        Ref<Component> owner;
        std::string operation;
        const OperationInfo* op = nullptr; // found on the first call
        double period = 0;                 // 0: once
        std::shared_ptr<const std::function<void()>> call; // instead of `operation`
    };
    // A timer come due, taken out of the queue before it is called (the call may add timers).
    struct Due {
        Component* owner = nullptr;
        const OperationInfo* op = nullptr;
        std::shared_ptr<const std::function<void()>> call;
        std::string unknown; // an operation the owner's type does not have
    };

    void add(Timer timer, double due);
    void begin_round(double now);
    // The next timer due in this round, or false when none is left; `due` is filled.
    bool next(Due& due);
    void end_round();
    // A component went: its timers are dead weight until they come due or a sweep drops them.
    void owner_removed() { ++removals_since_sweep_; }
    void clear();
    bool empty() const;

private:
    struct Key {
        double due;
        std::uint64_t seq;
        std::uint32_t slot;
    };
    struct Run {
        double period = 0;
        std::vector<Key> keys; // sorted from `head` on
        std::size_t head = 0;
    };
    static bool earlier(const Key& a, const Key& b) { return a.due < b.due || (a.due == b.due && a.seq < b.seq); }
    static bool heap_order(const Key& a, const Key& b) { return earlier(b, a); }

    std::uint32_t take_slot();
    void free_slot(std::uint32_t slot);
    void push_heap(Key key);
    void repeat(Key key, double period);
    void sweep();
    void prefetch(const Run& run) const;
    std::size_t waiting() const;

    // What a firing reads, in one cache line; the operation's name, read once, lives apart.
    struct alignas(64) Slot {
        Ref<Component> owner;
        const OperationInfo* op = nullptr;
        double period = 0;
        std::shared_ptr<const std::function<void()>> call;
    };
    std::vector<Slot> slots_;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> free_slots_;
    std::vector<Key> heap_;     // earliest on top
    std::vector<Run> runs_;     // one per period of repeating timers
    std::vector<Key> deferred_; // come due in this round but added in it: the next round's
    std::uint64_t seq_ = 0;
    std::uint64_t round_limit_ = 0; // keys from this sequence number on were added in this round
    double now_ = 0;
    std::size_t removals_since_sweep_ = 0;
};

}
