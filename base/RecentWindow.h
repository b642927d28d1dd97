#pragma once
// The newest records of an unbounded stream, at most `capacity` of them, numbered from 0 in the order they
// came: the log's lines, the trace's requests and events. A record pushed past the capacity pushes out the
// oldest, which is counted, so a reader that keeps a number knows what it missed.
//
//   RecentWindow<LogLine> lines(10'000);
//   lines.push(line);
//   for (auto i = std::max(seen, lines.first_index()); i < lines.end_index(); ++i) read(lines.at(i));
//   seen = lines.end_index();                     // a cursor: the next read starts where this one ended
//
// Two ways to address a record: by its number (`at`, `holds`, `first_index`, `end_index`: stable for the
// record's life) and by its place among those held (`operator[]`, `size`, iteration: oldest first). They
// agree until the first record is pushed out.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <utility>

namespace pitstop {

template<class T>
class RecentWindow {
public:
    static constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

    explicit RecentWindow(std::size_t capacity = unbounded) : capacity_(capacity ? capacity : 1) { }

    // Keeps the newest `capacity` records from now on; a smaller capacity pushes out the oldest at once.
    template<class Leaving>
    void set_capacity(std::size_t capacity, Leaving&& leaving)
    {
        capacity_ = capacity ? capacity : 1;
        while (items_.size() > capacity_) {
            leaving(items_.front());
            pop_oldest();
        }
    }
    void set_capacity(std::size_t capacity)
    {
        set_capacity(capacity, [](const T&) { });
    }
    std::size_t capacity() const { return capacity_; }

    // Appends a record; `leaving` is called with each record pushed out, before it goes.
    template<class Leaving>
    T& push(T item, Leaving&& leaving)
    {
        while (items_.size() >= capacity_) {
            leaving(items_.front());
            pop_oldest();
        }
        items_.push_back(std::move(item));
        return items_.back();
    }
    T& push(T item)
    {
        return push(std::move(item), [](const T&) { });
    }

    // Numbers: the oldest held, one past the newest (the count of records ever pushed), the records gone.
    std::uint64_t first_index() const { return first_; }
    std::uint64_t end_index() const { return first_ + items_.size(); }
    std::uint64_t dropped() const { return first_; }
    bool holds(std::uint64_t index) const { return index >= first_ && index < end_index(); }
    const T& at(std::uint64_t index) const { return items_[static_cast<std::size_t>(index - first_)]; }
    T& at(std::uint64_t index) { return items_[static_cast<std::size_t>(index - first_)]; }

    // The held records, oldest first.
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const T& operator[](std::size_t i) const { return items_[i]; }
    const T& front() const { return items_.front(); }
    const T& back() const { return items_.back(); }
    T& back() { return items_.back(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto rbegin() const { return items_.rbegin(); }
    auto rend() const { return items_.rend(); }

private:
    void pop_oldest()
    {
        items_.pop_front();
        ++first_;
    }

    std::deque<T> items_;
    std::uint64_t first_ = 0;
    std::size_t capacity_;
};

}
