// A progress line on a terminal: how far a long search has come, redrawn in place and erased at the end.
#pragma once

#include <chrono>

namespace quorvella {

// Shows nothing unless `fd` is a terminal and the search has run for a
// second; then redraws at most ten times a second. While it shows, Ctrl+C
// erases it as it ends the program.
class ProgressLine
{
public:
    explicit ProgressLine(int fd);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    // `done` from 0 to 1.
    void update(double done);
    void erase();

private:
    using Clock = std::chrono::steady_clock;
    int fd_;
    bool terminal_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point drawn_;
};

} // namespace quorvella
