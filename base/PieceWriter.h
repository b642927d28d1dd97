#pragma once
// Text made as a session goes (the streamed trace file, the run report), handed on in pieces of a bounded
// size so that nothing of the size of the whole is ever held. The first failure is kept for close() to
// report; what comes after it is dropped.
//
//   PieceWriter out(file);            // an OutputFile opened before the run
//   out.text() += row;                // append, then
//   out.wrote();                      // hand on what is buffered once it makes a piece
//   if (auto done = out.close(); !done) report(done.error());

#include <pitstop/base/Result.h>

#include <iosfwd>
#include <string>

namespace pitstop {

class OutputFile;

class PieceWriter {
public:
    // Into a file the user named; close() closes it.
    explicit PieceWriter(OutputFile& file) : file_(&file) { }
    // Into a stream the caller keeps; `what` names the text in the error ("the trace could not be written").
    PieceWriter(std::ostream& out, std::string what) : out_(&out), what_(std::move(what)) { }

    std::string& text() { return buffer_; }
    void wrote();
    // Hands on the rest and closes the file; the first failure of any write or of the close. Once only.
    Result<void> close();

private:
    void hand_on();

    OutputFile* file_ = nullptr;
    std::ostream* out_ = nullptr;
    std::string what_;
    std::string buffer_;
    std::string failure_;
    bool closed_ = false;
};

}
