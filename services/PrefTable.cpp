#include <pitstop/services/PrefTable.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace pitstop {

namespace {
// Full to seven eighths: Robin Hood order keeps the runs short at that load, and a million keys take little
// more room than their entries.
std::size_t room_for(std::size_t count) { return count + count / 7 + 1; }
}

void PrefTable::Release::operator()(Entry* entries) const
{
    std::destroy_n(entries, count);
    std::free(entries);
}

PrefTable::Entries PrefTable::allocate(std::size_t count)
{
    constexpr std::size_t huge_page = std::size_t(2) << 20;
    const std::size_t bytes = count * sizeof(Entry);
    void* memory = nullptr;
    if (bytes >= huge_page) {
        const std::size_t rounded = (bytes + huge_page - 1) / huge_page * huge_page;
        memory = std::aligned_alloc(huge_page, rounded);
        if (memory)
            ::madvise(memory, rounded, MADV_HUGEPAGE);
    } else {
        memory = std::malloc(bytes);
    }
    if (!memory)
        throw std::bad_alloc();
    auto* entries = static_cast<Entry*>(memory);
    std::uninitialized_default_construct_n(entries, count);
    return Entries(entries, Release { count });
}

PrefTable::PrefTable(const PrefTable& other) : capacity_(other.capacity_), count_(other.count_)
{
    if (capacity_) {
        entries_ = allocate(capacity_);
        for (std::size_t i = 0; i < capacity_; ++i)
            entries_[i] = other.entries_[i];
    }
}

PrefTable& PrefTable::operator=(const PrefTable& other)
{
    if (this != &other)
        *this = PrefTable(other);
    return *this;
}

std::uint64_t PrefTable::hash_of(std::string_view key)
{
    std::uint64_t h = std::hash<std::string_view> {}(key);
    return h ? h : 1;
}

// The hash's place among capacity_ by multiplication, so the capacity need not be a power of two.
std::size_t PrefTable::home(std::uint64_t hash) const
{
    // __extension__: the 128-bit type is a GCC/clang extension that -Wpedantic would otherwise flag.
    __extension__ using wide = unsigned __int128;
    return std::size_t((static_cast<wide>(hash) * capacity_) >> 64);
}

std::size_t PrefTable::distance(std::size_t at) const
{
    const std::size_t h = home(entries_[at].hash);
    return at >= h ? at - h : at + capacity_ - h;
}

std::size_t PrefTable::locate(std::string_view key, std::uint64_t hash) const
{
    if (count_ == 0)
        return capacity_;
    std::size_t at = home(hash);
    for (std::size_t d = 0;; ++d, at = next(at)) {
        const Entry& e = entries_[at];
        // In Robin Hood order a key is never further from home than the entry where the search stands.
        if (!e.hash || distance(at) < d)
            return capacity_;
        if (e.hash == hash && e.key == key)
            return at;
    }
}

PrefValue* PrefTable::find(std::string_view key)
{
    const std::size_t at = locate(key, hash_of(key));
    return at == capacity_ ? nullptr : &entries_[at].value;
}

void PrefTable::prefetch(std::string_view key) const
{
    if (count_ == 0)
        return;
    // The run a lookup reads starts at home and is short: four cache lines hold it nearly always.
    const char* at = reinterpret_cast<const char*>(&entries_[home(hash_of(key))]);
    for (int line = 0; line < 4; ++line)
        __builtin_prefetch(at + line * 64);
}

void PrefTable::assign(std::string key, PrefValue value)
{
    const std::uint64_t hash = hash_of(key);
    if (const std::size_t at = locate(key, hash); at != capacity_) {
        entries_[at].value = std::move(value);
        return;
    }
    if (room_for(count_ + 1) > capacity_)
        rebuild(std::max<std::size_t>(16, std::max(room_for(count_ + 1), capacity_ + capacity_ / 2)));
    place(Entry { std::move(key), std::move(value), hash });
    ++count_;
}

// Puts a new entry in Robin Hood order: whoever is nearer home gives way to whoever has come further.
void PrefTable::place(Entry entry)
{
    std::size_t at = home(entry.hash);
    for (std::size_t d = 0;; ++d, at = next(at)) {
        Entry& here = entries_[at];
        if (!here.hash) {
            here = std::move(entry);
            return;
        }
        if (const std::size_t theirs = distance(at); theirs < d) {
            std::swap(here, entry);
            d = theirs;
        }
    }
}

void PrefTable::rebuild(std::size_t capacity)
{
    auto old = std::move(entries_);
    const std::size_t old_capacity = capacity_;
    entries_ = allocate(capacity);
    capacity_ = capacity;
    for (std::size_t i = 0; i < old_capacity; ++i)
        if (old[i].hash)
            place(std::move(old[i]));
}

void PrefTable::reserve(std::size_t count)
{
    if (room_for(count) > capacity_)
        rebuild(room_for(count));
}

// Removes the entry and moves the rest of its run one place back, so no search stops short.
void PrefTable::erase(std::string_view key)
{
    std::size_t at = locate(key, hash_of(key));
    if (at == capacity_)
        return;
    for (std::size_t after = next(at); entries_[after].hash && distance(after) > 0; after = next(after)) {
        entries_[at] = std::move(entries_[after]);
        at = after;
    }
    entries_[at] = Entry {};
    --count_;
}

void PrefTable::clear()
{
    entries_.reset();
    capacity_ = 0;
    count_ = 0;
}

}
