#pragma once
// The seeds of one shard of a seed range, handed out one at a time as the job threads ask for them: the
// range's seeds whose place in it modulo N is I, in order. Nothing is listed up front, so a range as wide as
// every 64-bit seed costs no memory and a time budget ends it early.
//
//   ShardSeeds seeds(1, 1000, 2, 8);          // this machine's share: seeds 3, 11, 19, ...
//   while (auto next = seeds.take())          // from any thread; each place is taken once
//       play(next->place, next->seed);
//
// A place counts the shard's seeds from 0, so results put back in place order are in seed order.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace pitstop {

class ShardSeeds {
public:
    // An empty shard for shards < 1, a shard outside 0..shards-1, or last < first.
    ShardSeeds(std::uint64_t first, std::uint64_t last, int shard, int shards);

    bool empty() const { return empty_; }
    // How many seeds the shard holds, in decimal: every 64-bit seed is one more than a 64-bit count holds.
    std::string count_text() const;
    // The same as a number, for rates and estimates.
    double count() const;

    struct Taken {
        std::uint64_t place = 0;
        std::uint64_t seed = 0;
    };
    // The next seed not yet taken, or nothing once every seed has been.
    std::optional<Taken> take();

private:
    std::uint64_t first_ = 0, shards_ = 1, shard_ = 0;
    std::uint64_t last_place_ = 0;
    bool empty_ = false;
    std::mutex mutex_;
    std::uint64_t next_ = 0; // guarded by mutex_
    bool drained_ = false;   // guarded by mutex_
};

}
