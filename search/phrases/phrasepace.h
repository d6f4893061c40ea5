// When a phrase search asks whether to go on: after so much work, however long no phrase is found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace quorvella {

class PhrasePace
{
public:
    // `carryOn`, when it holds a function, is asked now and then; it must outlive this.
    explicit PhrasePace(const std::function<bool()> &carryOn) : carryOn_(carryOn) { }

    // Counts `work` keys looked at; false once the search is to end.
    bool carryOn(size_t work = 1)
    {
        steps_ += work;
        if (steps_ >= nextAsk_)
            ask();
        return !stopped_;
    }
    bool stopped() const { return stopped_; }
    // The search ends, as its reader has what it wants.
    void stop() { stopped_ = true; }

private:
    void ask();

    const std::function<bool()> &carryOn_;
    // Keys looked at so far, and at how many the search next asks whether to go on.
    uint64_t steps_ = 0, nextAsk_ = 0;
    bool stopped_ = false;
};

} // namespace quorvella
