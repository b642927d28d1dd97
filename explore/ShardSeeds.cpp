#include <pitstop/explore/ShardSeeds.h>

namespace pitstop {

ShardSeeds::ShardSeeds(std::uint64_t first, std::uint64_t last, int shard, int shards)
{
    empty_ = shards < 1 || shard < 0 || shard >= shards || last < first
        || std::uint64_t(shard) > last - first;
    if (empty_)
        return;
    first_ = first;
    shards_ = std::uint64_t(shards);
    shard_ = std::uint64_t(shard);
    last_place_ = (last - first - shard_) / shards_;
}

std::string ShardSeeds::count_text() const
{
    if (empty_)
        return "0";
    if (last_place_ == UINT64_MAX)
        return "18446744073709551616";
    return std::to_string(last_place_ + 1);
}

double ShardSeeds::count() const
{
    return empty_ ? 0.0 : double(last_place_) + 1.0;
}

std::optional<ShardSeeds::Taken> ShardSeeds::take()
{
    std::lock_guard lock(mutex_);
    if (empty_ || drained_)
        return std::nullopt;
    Taken taken { next_, first_ + shard_ + next_ * shards_ };
    // The last place may be the largest 64-bit number, so the end is a flag rather than a place past it.
    if (next_ == last_place_)
        drained_ = true;
    else
        ++next_;
    return taken;
}

}
