// What one piece of a list's bytes leaves open for the next: gathering a word that runs on, settling the keys that
// wait.
#include "wordcarry.h"

#include "match.h"
#include "wordrules.h"

namespace quorvella {

namespace {

// A word longer than this many bytes is kept only in outline while it is read.
constexpr size_t kTokenKeep = 4096;

} // namespace

void WordCarry::start(const unsigned char *q, size_t n)
{
    inTok_ = true;
    tokDead_ = false;
    tokLongRun_ = false;
    tok_.clear();
    append(q, n);
}

void WordCarry::append(const unsigned char *q, size_t n)
{
    if (tokDead_)
        return;
    if (tokLongRun_) {
        // Only more control characters keep the word short enough.
        for (size_t i = 0; i < n; ++i) {
            if (!isControl(q[i])) {
                tokDead_ = true;
                tok_.clear();
                return;
            }
        }
        return;
    }
    // Removed punctuation counts for nothing, so a run of it is kept as one
    // mark: that still shields control characters before it from trimming,
    // and the outline below then only sees characters that count.
    for (size_t i = 0; i < n; ++i) {
        if (isRemovedPunctuation(q[i]) && !tok_.empty()
            && isRemovedPunctuation(static_cast<unsigned char>(tok_.back())))
            continue;
        tok_.push_back(static_cast<char>(q[i]));
        if (tok_.size() > kTokenKeep) {
            outline();
            if (!tokDead_ && tokLongRun_)
                append(q + i + 1, n - i - 1);
            return;
        }
    }
}

// The word in progress has grown past what is kept of it.
void WordCarry::outline()
{
    size_t k = 0;
    while (k < tok_.size() && isControl(static_cast<unsigned char>(tok_[tok_.size() - 1 - k])))
        ++k;
    const std::string_view core(tok_.data(), tok_.size() - k);
    if (countedChars(core, utf8_) > kMaxPatternLength) {
        tokDead_ = true;
        tok_.clear();
        tok_.shrink_to_fit();
    } else {
        // What remains of the run is far past the longest pattern.
        tok_.resize(core.size());
        tokLongRun_ = true;
    }
}

bool WordCarry::finish()
{
    inTok_ = false;
    return !tokDead_;
}

void WordCarry::resolve(Ahead a, MatchSet &found)
{
    if (a == Ahead::Unknown)
        return;
    if (a == Ahead::LineEnd && hasPendA_)
        found.insert(pendA_);
    const WordBuffer b = pendB_.take();
    if (a == Ahead::Word) {
        for (size_t i = 0; i < b.size(); ++i)
            found.insert(b[i]);
    }
    hasPendA_ = false;
    pendA_.clear();
}

} // namespace quorvella
