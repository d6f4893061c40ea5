// The word state machine: pieces of a list's bytes go in, the words that match the pattern come out.
#pragma once

#include "letterset.h"
#include "match.h"
#include "matchset.h"
#include "quickfilter.h"
#include "scanoptions.h"
#include "text.h"
#include "throttle.h"
#include "utf8blocks.h"
#include "wordtest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace quorvella {

// Where the blanks and control characters after a word lead: to the line's end
// (or the content's), to another word, or beyond the bytes at hand.
enum class Ahead { LineEnd, Word, Unknown };

// Reads one encoding's words from bytes that come a piece at a time, through a
// buffer of its own. Each piece is classified in 64-byte blocks by the block
// loop of the chosen build (blockloop.h); only a word whose length lies in
// the word test's range is looked at further, and the words the test keeps
// go to the set of matches, each once. What a piece leaves open (a word, a run
// of blanks whose line may end or go on) is carried to the next.
class Scanner
{
public:
    // Where the bytes start: at the content's start, where a byte-order mark
    // may stand; at a line start further on; or after a word of a line.
    enum class From { ContentStart, LineStart, MidLine };
    // The test is copied: it keeps scratch space, and each thread needs its
    // own. `expected`: how many bytes are known to come, so that a short list
    // gets a buffer of its own size rather than a whole piece's.
    Scanner(const WordTest &test, YieldThrottle &throttle, Encoding enc, const ScanOptions &options,
            From from = From::ContentStart, uint64_t expected = UINT64_MAX);

    // Room for the next bytes of the content; commit() says how many were put there.
    unsigned char *space() { return buf_.get() + have_; }
    size_t room() const { return cap_ - have_; }
    // Scans what it can of the bytes at hand; with `final` the content ends after them.
    void commit(size_t n, bool final);
    // The same for bytes that are elsewhere.
    void push(const unsigned char *p, size_t n, bool final);

    WordBuffer matches() { return found_.take(); }
    // The words found so far, not yet taken out.
    MatchSet &found() { return found_; }
    bool ended() const { return ended_; }
    bool invalid() const { return invalid_; }

private:
    size_t scanPiece(const unsigned char *b, size_t have, bool final);
    size_t scanBlocks(size_t end);
    // The block loop, compiled once per build in the build's own file.
    template <typename Build> size_t scanBlocksWith(size_t end);

    bool utf8Open() const;
    // Inline in the block loop, where it runs for nearly every word.
    [[gnu::always_inline]] inline void candidate(size_t tokStart, size_t tokEnd);
    void candidateSlow(size_t tokStart, size_t tokEnd);
    void controlToken(size_t len, size_t tokStart, size_t tokEnd);
    void slowToken(std::string_view tok, size_t sepPos, bool longRun);
    bool keyIfMatch(std::string_view bytes, std::string &key);
    void insertIfMatch(std::string_view bytes);
    Ahead aheadFrom(size_t i);
    Ahead aheadOfSeparator(size_t sepPos);
    bool realSeenBefore(size_t i);
    void resolvePending(Ahead a);
    void startToken(size_t from, size_t to);
    void appendToken(const unsigned char *q, size_t n);
    void outlineToken();
    void finishToken(size_t tokEnd);
    size_t counted(std::string_view bytes) const;

    const WordTest test_;
    YieldThrottle &throttle_;
    const bool utf8_;
    const Encoding enc_;
    // The lengths of the words looked at: length_ - lengthSpan_ to length_.
    const size_t length_;
    const size_t lengthSpan_;
    // Whether the test keeps words of one length only, where the block loop
    // finds them from the masks with shifts.
    const bool oneLength_;
    // Whether a word of the range may hold one byte outside the letter set (a blank).
    const bool oneOutside_;
    const uint32_t asciiBits_;
    const ScanBuild build_;
    const bool gatherBits_;
    const QuickFilter quick_;
    const LetterSet letters_;
    MatchSet found_;
    // The chosen build's UTF-8 check.
    std::variant<PortableUtf8Check, Avx2Utf8Check, Avx512Utf8Check> utf8Check_;
    bool ended_ = false;
    bool invalid_ = false;

    // Carried from one piece of content to the next.
    bool realSeen_; // a character above 32 since the last line end
    bool atStart_; // nothing scanned yet: a byte-order mark may come
    bool inTok_ = false; // a word runs on from the previous piece; tok_ holds it
    bool tokDead_ = false; // ... and is already too long to match
    bool tokLongRun_ = false; // ... and only its part before a long run of control characters is kept
    std::string tok_;
    // Words whose fate waits for what follows a run of blanks at the end of the bytes at hand:
    // pendA_ stands if the line ends first, pendB_ if another word comes.
    std::string pendA_;
    bool hasPendA_ = false;
    MatchSet pendB_; // each word once: a line may hold any number of them

    // The bytes at hand.
    size_t cap_;
    std::unique_ptr<unsigned char[]> buf_;
    size_t have_ = 0;
    const unsigned char *p_ = nullptr;
    size_t avail_ = 0; // bytes at p_
    bool final_ = false;
    size_t end_ = 0; // where scanning stops: avail_, or the first NUL
    // Look-behind and look-ahead answers already found in this piece.
    size_t backPos_ = 0;
    bool backVal_ = false;
    size_t aheadFrom_ = 1, aheadTo_ = 0;
    Ahead aheadRes_ = Ahead::Unknown;
    std::string key_;
    Text word_;
};

// A word of a length the test looks at, or one that may be once trimmed: judged
// by the quick filter where it can, the slow way otherwise.
inline void Scanner::candidate(size_t tokStart, size_t tokEnd)
{
    if (quick_.on() && tokEnd - tokStart == length_ && tokStart + 16 <= avail_) {
        alignas(16) char lowered[16];
        switch (quick_.judge(p_ + tokStart, lowered)) {
        case QuickFilter::Verdict::Rejected:
            return;
        case QuickFilter::Verdict::Match:
            found_.insertPadded(lowered, length_);
            return;
        case QuickFilter::Verdict::Unsure:
            break;
        }
    }
    candidateSlow(tokStart, tokEnd);
}

} // namespace quorvella
