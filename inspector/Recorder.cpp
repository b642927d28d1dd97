#include <pitstop/inspector/Recorder.h>

namespace pitstop {

void Recorder::flush_frames()
{
    if (pending_frames_ > 0) {
        lines_ += "frames " + std::to_string(pending_frames_) + '\n';
        ++count_;
    }
    pending_frames_ = 0;
}

void Recorder::command(std::string line)
{
    flush_frames();
    lines_ += line;
    lines_ += '\n';
    ++count_;
}

std::string_view Recorder::header()
{
    return "# Recorded by pitstop inspect; `pitstop run` on this file replays the session.\n";
}

std::string Recorder::tail(const std::vector<std::string>& closing) const
{
    std::string out;
    if (pending_frames_ > 0)
        out += "frames " + std::to_string(pending_frames_) + '\n';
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
