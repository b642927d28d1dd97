#include <pitstop/inspector/Recorder.h>

namespace pitstop {

void Recorder::flush_frames()
{
    if (pending_frames_ > 0)
        lines_.push_back("frames " + std::to_string(pending_frames_));
    pending_frames_ = 0;
}

void Recorder::command(std::string line)
{
    flush_frames();
    lines_.push_back(std::move(line));
}

std::string Recorder::text(const std::vector<std::string>& closing) const
{
    std::string out = "# Recorded by pitstop inspect; `pitstop run` on this file replays the session.\n";
    for (const auto& line : lines_)
        out += line + '\n';
    if (pending_frames_ > 0)
        out += "frames " + std::to_string(pending_frames_) + '\n';
    for (const auto& line : closing)
        out += line + '\n';
    return out;
}

}
