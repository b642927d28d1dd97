#include <pitstop/inspector/Recorder.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pitstop {

namespace {

// The fewest decimals of a wait that `pitstop run` ends after exactly these frames: it runs frames while the
// clock is short of the end, so any length above the second-last frame's time and up to the last one's will
// do (a tenth of a frame kept clear of the lower end, for the sums of the replay).
std::string frames_line(long long frames, double from, double to)
{
    const double elapsed = to - from;
    if (frames <= 0 || !(elapsed > 0))
        return "frames " + std::to_string(frames);
    const double low = elapsed - 0.9 * elapsed / static_cast<double>(frames);
    double scale = 1;
    for (int digits = 0; digits <= 9; ++digits, scale *= 10)
        for (double candidate : { std::round(elapsed * scale) / scale, std::floor(elapsed * scale) / scale })
            if (candidate > low && candidate <= elapsed) {
                char text[48];
                std::snprintf(text, sizeof text, "wait %.*f", digits, candidate);
                return text;
            }
    return "frames " + std::to_string(frames);
}

}

void Recorder::clock(double now)
{
    if (pending_frames_ == 0)
        from_ = now;
    to_ = now;
}

void Recorder::flush_frames()
{
    if (pending_frames_ > 0) {
        lines_ += frames_line(pending_frames_, from_, to_) + '\n';
        ++count_;
    }
    pending_frames_ = 0;
    from_ = to_;
}

void Recorder::command(std::string line)
{
    flush_frames();
    lines_ += line;
    lines_ += '\n';
    ++count_;
}

std::size_t Recorder::last_lines_from(std::size_t from, std::size_t n) const
{
    std::size_t start = lines_.size();
    for (; n > 0 && start > from; --n) {
        // lines_[start - 1] ends the line before `start`; the '\n' before that one ends the line before it.
        const auto previous_end = start >= 2 ? lines_.rfind('\n', start - 2) : std::string::npos;
        start = previous_end == std::string::npos ? 0 : previous_end + 1;
    }
    return std::max(start, from);
}

std::string_view Recorder::header()
{
    return "# Recorded by pitstop inspect; `pitstop run` on this file replays the session.\n";
}

std::string Recorder::tail(const std::vector<std::string>& closing) const
{
    std::string out;
    if (pending_frames_ > 0)
        out += frames_line(pending_frames_, from_, to_) + '\n';
    for (const auto& line : closing)
        out += line + '\n';
    return out;
}

std::string Recorder::text(const std::vector<std::string>& closing) const
{
    std::string out(header());
    out += lines_;
    out += tail(closing);
    return out;
}

}
