#include <pitstop/engine/TimerQueue.h>

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Registry.h>

#include <algorithm>

namespace pitstop {

std::uint32_t TimerQueue::take_slot()
{
    if (!free_slots_.empty()) {
        auto slot = free_slots_.back();
        free_slots_.pop_back();
        return slot;
    }
    slots_.emplace_back();
    names_.emplace_back();
    return static_cast<std::uint32_t>(slots_.size() - 1);
}

void TimerQueue::free_slot(std::uint32_t slot)
{
    slots_[slot] = Slot {};
    names_[slot].clear();
    free_slots_.push_back(slot);
}

void TimerQueue::push_heap(Key key)
{
    heap_.push_back(key);
    std::push_heap(heap_.begin(), heap_.end(), heap_order);
}

void TimerQueue::add(Timer timer, double due)
{
    const auto slot = take_slot();
    slots_[slot] = Slot { std::move(timer.owner), timer.op, timer.period, std::move(timer.call) };
    names_[slot] = std::move(timer.operation);
    push_heap(Key { due, seq_++, slot });
}

void TimerQueue::begin_round(double now)
{
    now_ = now;
    round_limit_ = seq_;
}

// A timer fired in order goes after every timer of its period fired before it, so the run stays sorted;
// one that would not (a timer added late in the last round, fired early in this one) takes the heap.
void TimerQueue::repeat(Key key, double period)
{
    for (auto& run : runs_)
        if (run.period == period) {
            if (run.head < run.keys.size() && earlier(key, run.keys.back()))
                return push_heap(key);
            if (run.head == run.keys.size()) {
                run.keys.clear();
                run.head = 0;
            } else if (run.head > 4096 && run.head * 2 > run.keys.size()) {
                run.keys.erase(run.keys.begin(), run.keys.begin() + long(run.head));
                run.head = 0;
            }
            run.keys.push_back(key);
            return;
        }
    if (runs_.size() < max_runs) {
        runs_.push_back(Run { period, { key }, 0 });
        return;
    }
    push_heap(key);
}

// A run is read in order, so the memory of the timers a few places on is known: their slots, and for those
// nearer, the components they call. At 100,000 timers neither is in the cache otherwise.
void TimerQueue::prefetch(const Run& run) const
{
    constexpr std::size_t slot_ahead = 32, owner_ahead = 16;
    if (run.head + slot_ahead < run.keys.size())
        __builtin_prefetch(&slots_[run.keys[run.head + slot_ahead].slot]);
    if (run.head + owner_ahead < run.keys.size())
        __builtin_prefetch(slots_[run.keys[run.head + owner_ahead].slot].owner.address());
}

bool TimerQueue::next(Due& due)
{
    for (;;) {
        // The earliest of the heap's top and the runs' heads that is due and was not added in this round.
        const Key* best = nullptr;
        Run* from = nullptr;
        if (!heap_.empty() && heap_.front().due <= now_)
            best = &heap_.front();
        for (auto& run : runs_) {
            if (run.head == run.keys.size())
                continue;
            const Key& head = run.keys[run.head];
            if (head.due <= now_ && head.seq < round_limit_ && (!best || earlier(head, *best))) {
                best = &head;
                from = &run;
            }
        }
        if (!best)
            return false;
        const Key key = *best;
        if (from) {
            ++from->head;
            prefetch(*from);
        } else {
            std::pop_heap(heap_.begin(), heap_.end(), heap_order);
            heap_.pop_back();
            if (key.seq >= round_limit_) {
                deferred_.push_back(key);
                continue;
            }
        }
        Slot& timer = slots_[key.slot];
        auto* owner = timer.owner.get();
        if (!owner) {
            free_slot(key.slot);
            continue;
        }
        due.owner = owner;
        due.unknown.clear();
        if (!timer.op && !timer.call) {
            timer.op = owner->type().operation(names_[key.slot]);
            if (!timer.op)
                due.unknown = names_[key.slot];
        }
        due.op = timer.op;
        if (timer.period > 0) {
            due.call = timer.call;
            repeat(Key { key.due + timer.period, seq_++, key.slot }, timer.period);
        } else {
            due.call = std::move(timer.call);
            free_slot(key.slot);
        }
        return true;
    }
}

void TimerQueue::end_round()
{
    for (const Key& key : deferred_)
        push_heap(key);
    deferred_.clear();
    if (removals_since_sweep_ * 4 >= waiting())
        sweep();
}

std::size_t TimerQueue::waiting() const
{
    std::size_t n = heap_.size();
    for (const auto& run : runs_)
        n += run.keys.size() - run.head;
    return n;
}

void TimerQueue::sweep()
{
    removals_since_sweep_ = 0;
    auto dead = [&](const Key& key) {
        if (slots_[key.slot].owner)
            return false;
        free_slot(key.slot);
        return true;
    };
    std::erase_if(heap_, dead);
    std::make_heap(heap_.begin(), heap_.end(), heap_order);
    for (auto& run : runs_) {
        run.keys.erase(run.keys.begin(), run.keys.begin() + long(run.head));
        run.head = 0;
        std::erase_if(run.keys, dead); // keeps the order
    }
    std::erase_if(runs_, [](const Run& run) { return run.keys.empty(); });
}

void TimerQueue::clear()
{
    heap_.clear();
    runs_.clear();
    deferred_.clear();
    slots_.clear();
    names_.clear();
    free_slots_.clear();
}

bool TimerQueue::empty() const { return waiting() == 0 && deferred_.empty(); }

}
