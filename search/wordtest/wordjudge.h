// Whether a word read from a list's bytes passes the word test: by the quick filter, the plain ASCII way or decoded.
#pragma once

#include "letterset.h"
#include "matchset.h"
#include "quickfilter.h"
#include "text.h"
#include "wordtest.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvella {

// Judges the words the block loop finds, given as places in the bytes at
// hand, and hands those the test keeps to the receiver of results,
// lowercased, their removed punctuation gone. The test is copied: it keeps
// scratch space, and each thread needs its own.
class WordJudge
{
public:
    WordJudge(const WordTest &test, Encoding enc, MatchSet &found);

    // The lengths of the words looked at: length() - lengthSpan() to length().
    size_t length() const { return length_; }
    size_t lengthSpan() const { return lengthSpan_; }
    // Whether the test keeps words of one length only, where the block loop
    // finds them from the masks with shifts.
    bool oneLength() const { return oneLength_; }
    // Whether a word of the range may hold one byte outside the letter set (a blank).
    bool oneOutside() const { return oneOutside_; }
    const LetterSet &letters() const { return letters_; }

    // The word at bytes [tokStart, tokEnd) of p, which holds `avail` bytes: a
    // word of a length the test looks at, or one that may be once trimmed.
    // Inline in the block loop, where it runs for nearly every word.
    [[gnu::always_inline]] void candidate(const unsigned char *p, size_t tokStart, size_t tokEnd, size_t avail)
    {
        if (quick_.on() && tokEnd - tokStart == length_ && tokStart + 16 <= avail) {
            alignas(16) char lowered[16];
            switch (quick_.judge(p + tokStart, lowered)) {
            case QuickFilter::Verdict::Rejected:
                return;
            case QuickFilter::Verdict::Match:
                found_.insertPadded(lowered, length_);
                return;
            case QuickFilter::Verdict::Unsure:
                break;
            }
        }
        candidateSlow(p + tokStart, tokEnd - tokStart);
    }
    // The same for a word of a test that keeps a range of lengths (a rule's),
    // which the quick filter does not take: short ASCII words are checked and
    // lowered 16 bytes at a time.
    [[gnu::always_inline]] void candidateInRange(const unsigned char *p, size_t tokStart, size_t tokEnd,
                                                 size_t avail)
    {
        if (tokEnd - tokStart <= 16 && tokStart + 16 <= avail && ruledPlain(p + tokStart, tokEnd - tokStart))
            return;
        candidateSlow(p + tokStart, tokEnd - tokStart);
    }
    // The word's key (lowercased, in UTF-8) when the test keeps it.
    bool keyIfMatch(std::string_view bytes, std::string &key);
    void insertIfMatch(std::string_view bytes);

private:
    // A word of up to 16 bytes at t, with 16 readable there: whether it was
    // plain ASCII and so judged.
    bool ruledPlain(const unsigned char *t, size_t n);
    void candidateSlow(const unsigned char *t, size_t n);

    const WordTest test_;
    const Encoding enc_;
    const bool utf8_;
    const size_t length_;
    const size_t lengthSpan_;
    const bool oneLength_;
    const bool oneOutside_;
    const uint32_t asciiBits_;
    const QuickFilter quick_;
    const LetterSet letters_;
    MatchSet &found_;
    std::string key_;
    Text word_;
};

} // namespace quorvella
