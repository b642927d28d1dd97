/*
 * Both wrote() and close() pass the buffer on through hand_on(), which picks the file or the
 * stream and records the first failure.
 */
#include <pitstop/base/PieceWriter.h>

#include <pitstop/base/OutputFile.h>

#include <ostream>

namespace pitstop {

namespace {
constexpr std::size_t piece = 64 * 1024;
}

void PieceWriter::wrote()
{
    if (buffer_.size() >= piece)
        hand_on();
}

void PieceWriter::hand_on()
{
    if (failure_.empty() && !buffer_.empty()) {
        if (file_) {
            if (auto written = file_->write(buffer_); !written)
                failure_ = written.error();
        } else if (out_ && !out_->write(buffer_.data(), std::streamsize(buffer_.size()))) {
            failure_ = what_;
        }
    }
    // Cleared after a failure too, so later text cannot pile up.
    buffer_.clear();
}

Result<void> PieceWriter::close()
{
    // Only the first call can report a failure; a repeated one returns success.
    if (closed_)
        return {};
    closed_ = true;
    hand_on();
    if (file_)
        if (auto closed = file_->close(); !closed && failure_.empty())
            failure_ = closed.error();
    if (!failure_.empty())
        return Error { failure_ };
    return {};
}

}
