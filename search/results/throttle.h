// Hands control to the window's event loop during a search, without paying for it on every word.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace quorvella {

// Hands control to the window's event loop during a search without paying for it
// on every word: a counter decides when to read the clock, the clock decides
// when to yield.
class YieldThrottle
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kInterval = std::chrono::milliseconds(5);
    static constexpr uint32_t kTicksPerClockRead = 256;

    explicit YieldThrottle(std::function<void()> yield) : yield_(std::move(yield)), last_(Clock::now()) { }

    // One unit of work done, or `n` of them at once.
    void tick(uint32_t n = 1)
    {
        ticks_ += n;
        if (ticks_ >= kTicksPerClockRead)
            checkClock();
    }

    // Reads the clock now, for work that ticks too seldom for the counter.
    void check() { checkClock(); }

    // What, asked after a yield, says the search is to stop (streams only:
    // a file search runs to its end).
    void setStopCheck(std::function<bool()> stop) { stop_ = std::move(stop); }
    bool stopRequested() const { return stop_ && stop_(); }

    void yieldNow()
    {
        ++yields_;
        if (yield_)
            yield_();
        last_ = Clock::now();
        ticks_ = 0;
    }

    uint64_t yields() const { return yields_; }
    // Whether anyone waits for a turn: with no one to yield to and nothing
    // that could stop the search, a wait for input may block until it comes.
    bool attended() const { return yield_ || stop_; }

private:
    void checkClock()
    {
        ticks_ = 0;
        const Clock::time_point now = Clock::now();
        if (now - last_ >= kInterval)
            yieldNow();
    }

    std::function<void()> yield_;
    std::function<bool()> stop_;
    Clock::time_point last_;
    uint32_t ticks_ = 0;
    uint64_t yields_ = 0;
};

} // namespace quorvella
