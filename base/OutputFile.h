#pragma once
// A file the user named for the program to write (`--trace FILE`, `--journal FILE`): opened before the run,
// so that a path that cannot be written is reported before anything plays, and every write checked, so that
// a failed one is reported instead of lost. Errors name the option, the path and the reason:
// "--trace /dev/full/x: cannot be opened: Not a directory".
//
//   std::filesystem::path inputs[] = { scenario_file };
//   auto trace = OutputFile::open("--trace", path, inputs);  // refuses an input, an empty path, a dead pipe
//   if (!trace) return usage_error(trace.error());
//   ... run ...
//   if (auto written = trace->write(text); !written) ...   // "--trace t.json: cannot be written: No space..."
//   if (auto closed = trace->close(); !closed) ...
//
// Nothing of the file is changed before it proved not to be an input (compared by file identity, not by
// name, so `./a.scn` and a link to it count); a regular file is then emptied (Replace) or written at its end
// (Append). A pipe is written only when a process reads it: opening never waits for one.

#include <pitstop/base/Result.h>

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace pitstop {

class OutputFile {
public:
    enum class Mode { Replace, Append };

    static Result<OutputFile> open(std::string option, const std::filesystem::path& path,
        std::span<const std::filesystem::path> inputs = {}, Mode mode = Mode::Replace, int permissions = 0644);

    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Writes every byte, or fails; after a failure every later write fails with the same error.
    Result<void> write(std::string_view bytes);
    // Closes the file, reporting a failure of the close itself (a network file system may report one here).
    Result<void> close();

    const std::filesystem::path& path() const { return path_; }
    // The first failure, empty while none.
    const std::string& failure() const { return failure_; }

private:
    OutputFile(std::string option, std::filesystem::path path, int fd)
        : option_(std::move(option)), path_(std::move(path)), fd_(fd) {}
    Error fail(const char* what, int error);

    std::string option_;
    std::filesystem::path path_;
    int fd_ = -1;
    std::string failure_;
};

}
