/*
 * The command goes through a shell: standard output is read from a pipe while the error stream
 * collects in a temporary file, read back once the program has ended.
 */
#pragma once
// Runs the pitstop program in a folder and collects its exit status, standard output and error stream apart.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace pitstop::testing_cli {

// A status of -1 means that the shell could not be started or did not exit normally, for example
// when a signal ended it.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

inline std::string file_bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// args is shell text, so a caller writes '' to pass an empty argument.
inline ProgramRun run_program(const std::string& args, const std::string& folder = PITSTOP_SOURCE_DIR)
{
    // Named by process id alone, so calls within one process must follow one another.
    auto err_file = std::filesystem::temp_directory_path() / ("pitstop-program-err-" + std::to_string(::getpid()));
    std::string command = "cd " + folder + " && " PITSTOP_BINARY " " + args + " 2>" + err_file.string();
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer {};
    while (auto n = fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), n);
    // pclose waits for the command to end, so the error file is complete when it is read below.
    int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = file_bytes(err_file);
    std::filesystem::remove(err_file);
    return run;
}

}
