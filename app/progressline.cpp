// A progress line on a terminal: how far a long search has come, redrawn in place and erased at the end.
#include "progressline.h"

#include "output.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace quorvella {

namespace {

// Back to the line's start, and the line cleared.
constexpr char kErase[] = "\r\033[K";
volatile sig_atomic_t shownOn = -1;
struct sigaction before;

void eraseAndEnd(int signal)
{
    if (shownOn >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(shownOn, kErase, sizeof kErase - 1);
    }
    ::sigaction(signal, &before, nullptr);
    ::raise(signal);
}

} // namespace

ProgressLine::ProgressLine(int fd) : fd_(fd), terminal_(::isatty(fd) == 1), start_(Clock::now()) { }

ProgressLine::~ProgressLine() { erase(); }

void ProgressLine::update(double done)
{
    if (!terminal_)
        return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || (shown_ && now - drawn_ < std::chrono::milliseconds(100)))
        return;
    drawn_ = now;
    if (!shown_) {
        shown_ = true;
        shownOn = fd_;
        struct sigaction on = {};
        on.sa_handler = eraseAndEnd;
        sigemptyset(&on.sa_mask);
        ::sigaction(SIGINT, &on, &before);
        // A search started with Ctrl+C ignored keeps ignoring it.
        if (before.sa_handler == SIG_IGN)
            ::sigaction(SIGINT, &before, nullptr);
    }
    const int percent = static_cast<int>(std::clamp(std::floor(done * 100), 0.0, 99.0));
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%squorvella: %d%% searched", kErase, percent);
    writeAll(fd_, std::string_view(text, static_cast<size_t>(n)));
}

void ProgressLine::erase()
{
    if (!shown_)
        return;
    shown_ = false;
    ::sigaction(SIGINT, &before, nullptr);
    shownOn = -1;
    writeAll(fd_, std::string_view(kErase, sizeof kErase - 1));
}

} // namespace quorvella
