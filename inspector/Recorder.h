#pragma once
// Keeps everything done in the inspector as scenario lines, with the frames the game ran between them, so
// the session replays with `pitstop run` to the same log.
//
//   recorder.command("press Canvas/MainMenuPanel/Selection");
//   recorder.ran_frames(42);                      // the clock ran 42 frames on its own
//   recorder.clock(12.7);                         // the unscaled clock after them
//   recorder.command("sdk admob interstitial nofill");   // written after "wait 0.7"
//   recorder.text({"expect pref coins 20"})        // the file, closing lines last

#include <string>
#include <vector>

namespace pitstop {

class Recorder {
public:
    void ran_frames(long long n) { pending_frames_ += n; }
    // The unscaled clock now, after each command and each run of frames: frames the clock ran on its own are
    // written as the `wait` of game seconds that replays exactly them.
    void clock(double now);
    void command(std::string line);
    long long pending_frames() const { return pending_frames_; }
    // The lines recorded so far.
    std::size_t count() const { return count_; }

    std::string text(const std::vector<std::string>& closing) const;
    // The file in three parts, for a page that follows it: the header line, the lines recorded so far (they
    // only ever grow at the end, so a byte offset into them stays good), and what comes after them now (the
    // frames run since the last line, the closing lines).
    static std::string_view header();
    const std::string& recorded() const { return lines_; }
    // Where the last `n` recorded lines begin, or `from` (a line's start) when fewer follow it. It walks back
    // over those lines only, so a page that shows the newest lines of a long session costs what it shows.
    std::size_t last_lines_from(std::size_t from, std::size_t n) const;
    std::string tail(const std::vector<std::string>& closing) const;

private:
    void flush_frames();

    // One text rather than a string per line: a day's session is a few hundred thousand short lines.
    std::string lines_;
    std::size_t count_ = 0;
    long long pending_frames_ = 0;
    double from_ = 0, to_ = 0; // the clock when the pending frames began, and now
};

}
