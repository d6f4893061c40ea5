// What one piece of a list's bytes leaves open for the next: a word that runs on, and words whose fate waits on what
// follows.
#pragma once

#include "matchset.h"
#include "pieceview.h"
#include "throttle.h"

#include <string>
#include <string_view>

namespace quorvella {

// A word that runs on from one piece into the next is gathered here, whole
// while it is short and in outline once it is too long to match; and the
// keys of words that end in control characters wait here while the run of
// blanks after them leads beyond the bytes at hand.
class WordCarry
{
public:
    WordCarry(bool utf8, YieldThrottle &throttle) : utf8_(utf8), pendB_(throttle) { }

    // Whether a word runs on from the previous piece.
    bool running() const { return inTok_; }
    void start(const unsigned char *q, size_t n);
    void append(const unsigned char *q, size_t n);
    // The word ends. True when it may still match: word() then holds it,
    // and with longRun() only its part before a long run of control
    // characters may. clear() afterwards.
    bool finish();
    std::string_view word() const { return tok_; }
    bool longRun() const { return tokLongRun_; }
    void clear() { tok_.clear(); }

    // Keys that wait: the first stands if the line ends first, the others if another word comes.
    void waitForLineEnd(std::string key)
    {
        pendA_ = std::move(key);
        hasPendA_ = true;
    }
    void waitForWord(std::string_view key) { pendB_.insert(key); }
    bool waiting() const { return hasPendA_ || !pendB_.empty(); }
    // What follows is known: the keys that stand go to `found`.
    void resolve(Ahead a, MatchSet &found);

private:
    void outline();

    const bool utf8_;
    bool inTok_ = false;
    bool tokDead_ = false; // already too long to match
    bool tokLongRun_ = false; // only its part before a long run of control characters is kept
    std::string tok_;
    std::string pendA_;
    bool hasPendA_ = false;
    MatchSet pendB_; // each key once: a line may hold any number of them
};

} // namespace quorvella
