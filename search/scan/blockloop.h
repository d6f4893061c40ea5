// The block loop, written once: each build's file includes it and compiles it for its own processor family.
#pragma once

#include "blockmasks.h"
#include "processor.h"
#include "wordscanner.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

// A build is a type that gives the loop:
//   kBuild: which of the builds it is;
//   Classifier(bool utf8, const uint8_t (&letters)[16]): set up once for a run of blocks, with
//     Masks classify(const unsigned char *q): one 64-byte block's masks, and
//     template <bool kHeld> Masks classify(const unsigned char *q, uint64_t &held): the same, and (with
//     kFiltersLetters and kHeld) the block's ASCII bytes in the letter table in `held`;
//   Utf8Check: its UTF-8 check, one of the types the scanner holds;
//   kGathersBits: whether it has pext(bits, mask) and pdep(bits, mask);
//   kFiltersLetters: whether its classifier looks bytes up in the letter table.
// A build's file includes this header inside its target region and
// instantiates Scanner::scanBlocksWith and classifyBlockWith for its type, so that the loop, its
// classification and the scanner's inline parts compile into one function
// for that processor family.

namespace quorvella {

namespace blockloop {

// The bits of `seeds` and, going down from each, the bits of `through` that
// follow on from it without a gap: a carry that runs from the top down.
inline uint64_t fillDown(uint64_t seeds, uint64_t through)
{
    for (unsigned shift = 1; shift < 64; shift <<= 1) {
        seeds |= (seeds >> shift) & through;
        through &= through >> shift;
    }
    return seeds;
}

// The bits of `seeds` and, going up from each, the bits of `through` that
// follow on from it without a gap (seeds a subset of through): adding a seed
// to its run clears the run from the seed up, the carry stopping past the
// run's top; any other seed of the run is left set by the sum, and put back.
inline uint64_t fillUp(uint64_t seeds, uint64_t through) { return (through & ~(through + seeds)) | seeds; }

// Bits i of x with bits i-n+1..i all set (bits below the block count as
// clear): runs of at least the largest power of two k not above n, by
// doubling, then two such runs overlapping to make n. Set up once for a run
// of blocks; the doublings are unrolled, entered at the round k needs (their
// order does not matter), so that the test has no loop of its own.
class OnesEndingAt
{
public:
    explicit OnesEndingAt(size_t n)
        : rounds_(n == 0 ? kAll : n > 64 ? kNone : unsigned(std::bit_width(n)) - 1),
          rest_(n && n <= 64 ? n - std::bit_floor(n) : 0)
    {
    }
    uint64_t operator()(uint64_t x) const
    {
        switch (rounds_) {
        case kAll:
            return ~uint64_t(0);
        case kNone:
            return 0;
        case 6:
            x &= x << 32;
            [[fallthrough]];
        case 5:
            x &= x << 16;
            [[fallthrough]];
        case 4:
            x &= x << 8;
            [[fallthrough]];
        case 3:
            x &= x << 4;
            [[fallthrough]];
        case 2:
            x &= x << 2;
            [[fallthrough]];
        case 1:
            x &= x << 1;
            [[fallthrough]];
        default:
            break;
        }
        return x & (x << rest_);
    }

private:
    // Past the rounds: every bit (n = 0), or none (n beyond the block).
    static constexpr unsigned kAll = 7, kNone = 8;
    unsigned rounds_;
    size_t rest_;
};

// Bits i of x where the run of ones ending at i is from `shortest` to
// `longest` long (no longer bound from 63 on, where a word runs past the
// block): the two bounds' tests share their doublings, the shorter's being
// the first rounds of the longer's, and one dispatch for the pair of round
// counts, chosen once for a run of blocks.
class OnesEndingInRange
{
public:
    OnesEndingInRange(size_t shortest, size_t longest)
        : ofShortest_(shortest), ofLonger_(longest < 63 ? longest + 1 : 0), bounded_(longest < 63),
          pair_(shortest >= 1 && shortest <= longest && longest < 63
                    ? rounds(shortest) * kRounds + rounds(longest + 1)
                    : kApart),
          restShortest_(shortest >= 1 ? shortest - std::bit_floor(shortest) : 0),
          restLonger_(longest < 63 ? longest + 1 - std::bit_floor(longest + 1) : 0)
    {
    }
    [[gnu::always_inline]] uint64_t operator()(uint64_t x) const { return byPair(x, std::make_index_sequence<kRounds * kRounds>()); }

private:
    // Lengths 1 to 63 take 0 to 5 doublings.
    static constexpr unsigned kRounds = 6, kApart = kRounds * kRounds;
    static unsigned rounds(size_t n) { return unsigned(std::bit_width(n)) - 1; }

    // The pair's case, one of a switch the compiler makes of the chain;
    // bounds outside it (no shortest, none longest) are tested apart.
    template <size_t... kPair> [[gnu::always_inline]] uint64_t byPair(uint64_t x, std::index_sequence<kPair...>) const
    {
        uint64_t inRange = 0;
        if (!((pair_ == kPair && (inRange = both<kPair / kRounds, kPair % kRounds>(x), true)) || ...))
            inRange = ofShortest_(x) & (bounded_ ? ~ofLonger_(x) : ~uint64_t(0));
        return inRange;
    }
    template <unsigned kShort, unsigned kLong> [[gnu::always_inline]] uint64_t both(uint64_t x) const
    {
        if constexpr (kShort > kLong) {
            return 0; // never chosen: the shorter takes no more rounds
        } else {
            const uint64_t atLeastShort = doublings<0, kShort>(x), atLeastLong = doublings<kShort, kLong>(atLeastShort);
            return (atLeastShort & (atLeastShort << restShortest_)) & ~(atLeastLong & (atLeastLong << restLonger_));
        }
    }
    // Rounds kFrom to kTo - 1: runs of at least 2^kTo from runs of at least 2^kFrom.
    template <unsigned kFrom, unsigned kTo> [[gnu::always_inline]] static uint64_t doublings(uint64_t x)
    {
        if constexpr (kFrom < kTo)
            return doublings<kFrom + 1, kTo>(x & (x << (1u << kFrom)));
        else
            return x;
    }

    OnesEndingAt ofShortest_, ofLonger_;
    bool bounded_;
    unsigned pair_;
    unsigned restShortest_, restLonger_;
};

} // namespace blockloop

template <typename Build> Masks classifyBlockWith(const unsigned char *q, bool utf8)
{
    const uint8_t noLetters[16] = {};
    return typename Build::Classifier(utf8, noLetters).classify(q);
}

// The loop over one piece's blocks, in stages: reading a batch of blocks
// (and the content's tail), trimming control characters at a line's end,
// and finding the words of each block by one of the strategies for word
// lengths. Its state lives in the object, which stays on the stack: the
// stages are forced inline, so the compiler keeps that state in registers
// as it would for one function's locals.
template <typename Build> class BlockLoop
{
    // Where the loop stands: kept apart from the object and small, so that
    // the compiler keeps it in registers.
    struct Cursor
    {
        size_t b = 0;
        bool done = false;
        // carry: characters of the word in progress before the current block;
        // nextTok: where that word starts; lastCtlPlus1: just past the last
        // control character kept, or 1 (past the piece's first word's start)
        // while a word runs on from the last piece, so that the end of either
        // kind of word is found by the one test in endWord.
        size_t carry = 0, nextTok = 0, lastCtlPlus1 = 0;
        // With a letter set and a range of lengths: bytes outside the set in
        // the word in progress before the current block (counted up to 2 at
        // least, which stands for more; zero where unknown).
        unsigned carryOutside = 0;
    };

public:
    explicit BlockLoop(Scanner &s)
        : s_(s), judge_(s.judge_), view_(s.view_), p_(s.view_.bytes()), last_(s.view_.final()), utf8_(s.utf8_),
          utf8Check_(*std::get_if<typename Build::Utf8Check>(&s.utf8Check_)),
          shortest_(s.judge_.length() - s.judge_.lengthSpan()), length_(s.judge_.length()),
          lengthSpan_(s.judge_.lengthSpan()), ofLength_(length_), ofRange_(shortest_, length_),
          byWidth_(s.judge_.oneLength() && s.judge_.length() < 63),
          byRange_(!s.judge_.oneLength()), outsideAllowed_(s.judge_.oneOutside() ? 1 : 0)
    {
        if constexpr (Build::kGathersBits)
            gatherBits_ = s.gatherBits_;
        if constexpr (Build::kFiltersLetters)
            filterLetters_ = s.judge_.letters().on() && (byWidth_ || byRange_);
    }

    // Scans bytes [0, end) of the piece at hand; unless the piece is the
    // content's last, end is a multiple of 64. Returns how far it got.
    [[gnu::always_inline]] size_t run(size_t end)
    {
        countBlockLoopRun(Build::kBuild);
        Cursor at;
        if (s_.carry_.running())
            at.lastCtlPlus1 = 1;
        // The classifier's constants, the batch and the letter bits are kept
        // out of the object too: as locals their registers are the loop's own.
        const typename Build::Classifier classifier(utf8_, s_.judge_.letters().byLow());
        // Zeroed once: the words are found without reading a block's NULs (the
        // batch stops before one), so that they are not stored block by block.
        Read batch[kBatch] = {};
        while (!at.done && (at.b < end || (last_ && at.b == end))) {
            size_t n = 0;
            if (!readBatch(at, classifier, end, n, batch)
                || (n == 0 && !readTail(at, classifier, end, n, batch))) {
                s_.invalid_ = true;
                return 0;
            }
            // The strategy for word lengths and the letter set's test chosen
            // once a batch, not once a block.
            if (byWidth_) {
                if (Build::kFiltersLetters && filterLetters_)
                    wordsOfBatch<Lengths::One, Build::kFiltersLetters>(at, n, batch);
                else
                    wordsOfBatch<Lengths::One, false>(at, n, batch);
            } else if (byRange_) {
                if (Build::kFiltersLetters && filterLetters_)
                    wordsOfBatch<Lengths::Range, Build::kFiltersLetters>(at, n, batch);
                else
                    wordsOfBatch<Lengths::Range, false>(at, n, batch);
            } else {
                wordsOfBatch<Lengths::Other, false>(at, n, batch);
            }
            // A block is a unit of work; counted a batch at a time, off the loop's path.
            s_.throttle_.tick(static_cast<uint32_t>(n));
        }
        return carryIntoNextPiece(at, end);
    }

private:
    static constexpr size_t kBatch = 32;

    // A block as read: its masks, and with a letter set the bytes that a
    // match may hold (ASCII ones looked up with the classification, where
    // the table stays in a register, and any beyond ASCII, which the set
    // cannot rule out). Side by side, so that one pointer walks both.
    struct Read
    {
        Masks m;
        uint64_t held;
    };

    // Blocks are classified a batch at a time, in a loop that does nothing
    // else, so that its constants stay in registers; the words are then found
    // block by block from the masks. The bytes a batch ahead are asked for
    // early. Stops before a block with a NUL. False on bytes that are not UTF-8.
    [[gnu::always_inline]] bool readBatch(Cursor &at, const typename Build::Classifier &classifier, size_t end,
                                          size_t &n, Read (&batch)[kBatch])
    {
        if constexpr (Build::kFiltersLetters) {
            if (filterLetters_)
                return readBatchOf<true>(at, classifier, end, n, batch);
        }
        return readBatchOf<false>(at, classifier, end, n, batch);
    }

    // With kHeld, each block's bytes that the letter set holds are looked up
    // with its classification.
    template <bool kHeld>
    [[gnu::always_inline]] bool readBatchOf(Cursor &at, const typename Build::Classifier &classifier, size_t end,
                                            size_t &n, Read (&batch)[kBatch])
    {
        const size_t whole = std::min(kBatch, (end - at.b) / 64);
        // As locals, kept in registers through the loop.
        const unsigned char *const from = p_ + at.b;
        const bool utf8 = utf8_;
        for (; n < whole; ++n) {
            const unsigned char *q = from + 64 * n;
            __builtin_prefetch(q + 2048);
            uint64_t h = 0;
            const Masks m = classifier.template classify<kHeld>(q, h);
            if (m.nul)
                break;
            if (utf8 && !utf8Check_.check(q, 64, m.high))
                return false;
            if constexpr (kHeld)
                batch[n].held = h | m.high;
            // Field by field: a copy of the whole may be done in wider moves
            // than the stores that just made it, which stalls. The bytes
            // beyond ASCII are not kept: the words are found without them.
            Masks &to = batch[n].m;
            to.sep = m.sep;
            to.cnt = m.cnt;
            to.ctl = m.ctl;
            to.eol = m.eol;
        }
        return true;
    }

    // The content's tail, padded with line ends (the first one closes the
    // last word), or a block with a NUL, where the content ends.
    [[gnu::always_inline]] bool readTail(Cursor &at, const typename Build::Classifier &classifier, size_t end,
                                         size_t &n, Read (&batch)[kBatch])
    {
        unsigned char pad[64];
        const unsigned char *q = p_ + at.b;
        size_t realLen = 64;
        if (end - at.b < 64) {
            realLen = end - at.b;
            std::memset(pad, '\n', sizeof pad);
            std::memcpy(pad, p_ + at.b, realLen);
            q = pad;
            at.done = true;
        }
        // Bytes past the content are separators: what they hold does not matter.
        uint64_t h = 0;
        Masks m;
        if (filterLetters_)
            m = classifier.template classify<true>(q, h);
        else
            m = classifier.classify(q);
        if (realLen < 64) {
            const uint64_t keep = (uint64_t(1) << realLen) - 1;
            m.ctl &= keep;
            m.high &= keep;
            m.nul &= keep;
        }
        if (m.nul) {
            const unsigned i = std::countr_zero(m.nul);
            const uint64_t keep = (uint64_t(1) << i) - 1;
            m.sep |= ~keep;
            m.eol |= ~keep; // the content's end ends its line
            m.cnt &= keep;
            m.ctl &= keep;
            m.high &= keep;
            realLen = i;
            view_.endAt(at.b + i);
            at.done = true;
        }
        if (utf8_ && !utf8Check_.check(q, realLen, m.high))
            return false;
        batch[n].held = h | m.high;
        batch[n++].m = m;
        return true;
    }

    // The word lengths looked for: one length short enough to find by
    // widths, a range of lengths, or another (found by counts alone).
    enum class Lengths { One, Range, Other };

    // The batch's words, block by block; with kHeld, words with a byte
    // outside the letter set dropped by their masks.
    template <Lengths kLengths, bool kHeld>
    [[gnu::always_inline]] void wordsOfBatch(Cursor &at, size_t n, const Read (&batch)[kBatch])
    {
        for (const Read *r = batch; r != batch + n; ++r, at.b += 64)
            wordsOfBlock<kLengths, kHeld>(at, r->m, r->held);
    }

    // One block's words, by the first strategy that fits it.
    template <Lengths kLengths, bool kHeld>
    [[gnu::always_inline]] void wordsOfBlock(Cursor &at, Masks m, [[maybe_unused]] const uint64_t &held)
    {
        // Control characters left in the block stand inside words, where they
        // count like any character; unless the run of blanks at the block's
        // end leads beyond the bytes at hand, where its fate is still open.
        bool ctlOpen = false;
        if (m.ctl) [[unlikely]]
            ctlOpen = trimControls(at, m);
        const bool plain = (m.cnt | m.sep) == ~uint64_t(0) && !ctlOpen;
        if (kLengths == Lengths::One && plain) {
            wordsOfOneWidth<kHeld>(at, m, held);
        } else if (kLengths == Lengths::One && gatherBits_ && !ctlOpen) {
            wordsOfOneWidthGathered<kHeld>(at, m, held);
        } else if (kLengths == Lengths::One && !ctlOpen) {
            wordsOfOneLengthCounted<kHeld>(at, m, held);
        } else if (kLengths == Lengths::Range && plain) {
            wordsInRange<kHeld>(at, m, held);
        } else {
            at.carryOutside = 0;
            wordsByCounts(at, m);
        }
    }

    // The control characters trimmed in a block; whether the run of blanks
    // at its end leads beyond the bytes at hand; and whether the ones kept
    // were settled by the runs of blanks around them, rather than found
    // alone inside words.
    struct Trim
    {
        uint64_t trimmed;
        bool open, byRuns;
    };

    // Control characters before a line's first word or after its last are
    // trimmed with the blanks: they separate like spaces. Runs of blanks are
    // found from where a line starts by carrying through them, and from where
    // it ends by filling down through them. True when the block ends in a run
    // of blanks whose fate lies beyond the bytes at hand.
    [[gnu::always_inline]] bool trimControls(Cursor &at, Masks &m)
    {
        const uint64_t ctl = m.ctl, blank = ctl | (m.sep & ~m.eol);
        // Most control characters stand just after a line end (an indent),
        // just before one, or one blank before it (a tab, a tab and a space
        // at a line's end): trimmed at once.
        const uint64_t atEnd = (m.eol >> 1) & blank;
        Trim trim{ctl & (atEnd | ((atEnd >> 1) & blank) | (m.eol << 1)), false, false};
        if (const uint64_t rest = ctl & ~trim.trimmed) {
            // Most of the rest stand alone between two bytes of a word (a tab
            // between a word and a count): they stay, as characters of that
            // word like any other, and need no more care.
            const uint64_t gap = ctl | m.sep, edges = uint64_t(1) | uint64_t(1) << 63;
            if (const uint64_t careful = rest & ((gap << 1) | (gap >> 1) | edges)) {
                trim = settle(at.b, ctl, m.sep, m.eol, careful, trim.trimmed);
                // The words up to the last control character kept are judged
                // with their control characters in view.
                const uint64_t kept = ctl & ~trim.trimmed;
                if (trim.byRuns && kept)
                    at.lastCtlPlus1 = at.b + 64 - std::countl_zero(kept);
            }
        }
        m.ctl &= ~trim.trimmed;
        m.sep |= trim.trimmed;
        m.cnt &= ~trim.trimmed;
        return trim.open;
    }

    // The control characters in `careful`, which the tests within the block
    // left open: those at its edges by the bytes beside it, where they are
    // at hand, and any still open by the runs of blanks around them. Out of
    // line, as trimRuns.
    [[gnu::noinline]] Trim settle(size_t b, uint64_t ctl, uint64_t sep, uint64_t eol, uint64_t careful,
                                  uint64_t trimmed)
    {
        const uint64_t blank = ctl | (sep & ~eol), gap = ctl | sep, first = 1, last = uint64_t(1) << 63;
        if ((blank & first) && b > 0) {
            const unsigned char before = p_[b - 1];
            if (isLineEnd(before))
                trimmed |= ctl & first;
            else if (!isTrimmed(before) && !(gap & 2))
                careful &= ~first; // inside a word
        }
        if ((blank & last) && b + 64 < view_.avail()) {
            const unsigned char after = p_[b + 64];
            if (isLineEnd(after))
                trimmed |= ctl & (last | (blank & last >> 1));
            else if (!isTrimmed(after))
                careful &= ~(last & ~(gap << 1)); // inside a word if the byte before is one's too
            else if (b + 65 < view_.avail() && isLineEnd(p_[b + 65]))
                trimmed |= ctl & last; // a blank, then the line end (a tab and a space)
        }
        careful &= ~trimmed;
        if (!careful)
            return {trimmed, false, false};
        return trimRuns(b, ctl, sep, eol, trimmed);
    }

    // The control characters of the block's runs of blanks that start a
    // line or end one, found by carrying through the runs from where lines
    // start and filling down through them from where lines end. Kept out of
    // line, off the path of the common shapes (the block's masks passed as
    // values, so that they stay in registers there). `trimmed`: those found
    // trimmed already.
    [[gnu::noinline, gnu::cold]] Trim trimRuns(size_t b, uint64_t ctl, uint64_t sep, uint64_t eol, uint64_t trimmed)
    {
        bool open = false;
        const uint64_t blank = ctl | (sep & ~eol);
        uint64_t starts = eol << 1;
        // Whether the line at the block's start has a word yet matters
        // only where the block starts with a blank.
        if ((blank & 1) && !view_.realSeenBefore(b))
            starts |= 1;
        starts &= blank;
        trimmed |= blank & ~(blank + starts) & ctl;
        if (ctl & ~trimmed) {
            uint64_t ends = eol >> 1;
            if (blank >> 63) {
                const Ahead after = view_.aheadFrom(b + 64);
                ends |= uint64_t(after == Ahead::LineEnd) << 63;
                open = after == Ahead::Unknown;
            }
            trimmed |= fillDownFromSeeds(ends & blank, blank) & ctl;
        }
        return {trimmed, open, true};
    }

    // The runs of `blank` below each seed, each seed topping a run. Blanks at
    // a line's end are mostly one or two bytes (a tab, a tab and a space):
    // a few steps down first, and the whole fill only where runs go on.
    [[gnu::always_inline]] uint64_t fillDownFromSeeds(uint64_t seeds, uint64_t blank) const
    {
        const uint64_t one = (seeds >> 1) & blank, two = (one >> 1) & blank;
        if (!two)
            return seeds | one;
        if constexpr (Build::kGathersBits) {
            // The bottoms of the seeded runs, gathered and put back in place,
            // and each run is a subtraction.
            if (gatherBits_) {
                const uint64_t tops = blank & ~(blank >> 1), bottoms = blank & ~(blank << 1);
                return (seeds - Build::pdep(Build::pext(seeds, tops), bottoms)) | seeds;
            }
        }
        return blockloop::fillDown(seeds, blank);
    }

    // Decides at the end of each word whether its length may lie in the test's range.
    [[gnu::always_inline]] void endWord(Cursor &at, size_t len, size_t tokStart, size_t tokEnd)
    {
        const size_t longest = length_;
        // One test on the common path: most words are too short or too long,
        // hold no control character and do not run on from the last piece.
        if ((longest - len <= lengthSpan_) | (at.lastCtlPlus1 > tokStart)) [[unlikely]] {
            if (s_.carry_.running()) [[unlikely]] {
                s_.finishToken(tokEnd);
                return;
            }
            // A word too long may still match without the control characters
            // at its end, if it has any.
            if (len > longest) {
                if (isControl(p_[tokEnd - 1]))
                    s_.controlToken(len, tokStart, tokEnd);
            } else if (longest - len > lengthSpan_) {
                return;
            } else if (at.lastCtlPlus1 > tokStart) {
                s_.controlToken(len, tokStart, tokEnd);
            } else {
                judge_.candidate(p_, tokStart, tokEnd, view_.avail());
            }
        }
    }

    // The fast path of plain text and one word length: every byte separates
    // or counts, so a word's length is its width, and the words of exactly
    // the test's length are found with shifts instead of one by one.
    template <bool kHeld>
    [[gnu::always_inline]] void wordsOfOneWidth(Cursor &at, const Masks &m, [[maybe_unused]] const uint64_t &held)
    {
        const uint64_t sep = m.sep;
        if (sep == 0) {
            at.carry += 64;
            return;
        }
        const unsigned first = std::countr_zero(sep);
        endWord(at, at.carry + first, at.nextTok, at.b + first);
        // Words with a byte no match holds are dropped with the same shifts,
        // before the unpredictable work of judging them one by one.
        uint64_t wordBytes = ~sep;
        if constexpr (kHeld)
            wordBytes &= held;
        const uint64_t inside = sep & (ofLength_(wordBytes) << 1) & (sep << (length_ + 1));
        for (uint64_t e = inside; e; e &= e - 1) {
            const unsigned i = std::countr_zero(e);
            judge_.candidate(p_, at.b + i - length_, at.b + i, view_.avail());
        }
        // The bytes after the last separator start the next word.
        const unsigned after = std::countl_zero(sep);
        at.nextTok = at.b + 64 - after;
        at.carry = after;
    }

    // The fast path of one word length with punctuation or characters beyond
    // ASCII: the bytes that count or separate are gathered, so a word's
    // length is a width again, and the words found are put back in place.
    template <bool kHeld>
    [[gnu::always_inline]] void wordsOfOneWidthGathered(Cursor &at, [[maybe_unused]] const Masks &m,
                                                        [[maybe_unused]] const uint64_t &held)
    {
        if constexpr (Build::kGathersBits) {
            const uint64_t sep = m.sep;
            const uint64_t keep = m.cnt | sep;
            if (sep == 0) {
                at.carry += std::popcount(m.cnt);
                return;
            }
            const uint64_t s = Build::pext(sep, keep);
            endWord(at, at.carry + std::countr_zero(s), at.nextTok, at.b + std::countr_zero(sep));
            uint64_t wordBytes = ~s;
            if constexpr (kHeld)
                wordBytes &= Build::pext(held, keep);
            const uint64_t inside = s & (ofLength_(wordBytes) << 1) & (s << (length_ + 1));
            for (uint64_t e = inside; e; e &= e - 1) {
                const unsigned i = std::countr_zero(e);
                const unsigned end = std::countr_zero(Build::pdep(uint64_t(1) << i, keep));
                const unsigned before = std::countr_zero(Build::pdep(uint64_t(1) << (i - length_ - 1), keep));
                judge_.candidate(p_, at.b + before + 1, at.b + end, view_.avail());
            }
            at.nextTok = at.b + (63 - std::countl_zero(sep)) + 1;
            at.carry = std::popcount(keep) - 1 - (63 - std::countl_zero(s));
        }
    }

    // One word length with punctuation or characters beyond ASCII, where
    // bits are not gathered: a word of the length is at least as wide, so
    // the words narrower (or, with a letter set, holding a counted byte
    // outside it) are dropped with shifts, and only the others are counted.
    template <bool kHeld>
    [[gnu::always_inline]] void wordsOfOneLengthCounted(Cursor &at, const Masks &m,
                                                        [[maybe_unused]] const uint64_t &held)
    {
        const uint64_t sep = m.sep, cnt = m.cnt;
        if (sep == 0) {
            at.carry += std::popcount(cnt);
            return;
        }
        const unsigned first = std::countr_zero(sep);
        endWord(at, at.carry + std::popcount(cnt & ((uint64_t(1) << first) - 1)), at.nextTok, at.b + first);
        // Bytes that may stand in a match: any but a separator; with a letter
        // set, a counted byte only if the set may hold it.
        uint64_t fits = ~sep;
        uint64_t ends = sep & (sep - 1);
        if constexpr (kHeld) {
            fits &= held | ~cnt;
            ends &= ~(blockloop::fillUp(~sep & ~fits, ~sep) << 1);
        }
        ends &= ofLength_(fits) << 1;
        for (uint64_t e = ends; e; e &= e - 1) {
            const unsigned i = std::countr_zero(e);
            const unsigned before = 63 - std::countl_zero(sep & ((uint64_t(1) << i) - 1));
            const uint64_t word = ((uint64_t(1) << i) - 1) & ~((uint64_t(2) << before) - 1);
            if (size_t(std::popcount(cnt & word)) == length_)
                judge_.candidate(p_, at.b + before + 1, at.b + i, view_.avail());
        }
        const unsigned lastBit = 63 - std::countl_zero(sep);
        at.nextTok = at.b + lastBit + 1;
        at.carry = std::popcount(cnt & ~((uint64_t(2) << lastBit) - 1));
    }

    // The fast path of plain text and a range of lengths: the words whose
    // widths lie in the range (and, with a letter set, that hold no byte
    // outside it, or one with a blank) are judged one by one. A word that
    // runs across blocks is dropped by the letter set too: how many bytes
    // outside it the earlier blocks showed is carried (2 standing for more).
    template <bool kHeld>
    [[gnu::always_inline]] void wordsInRange(Cursor &at, const Masks &m, [[maybe_unused]] const uint64_t &held)
    {
        const unsigned outsideBefore = at.carryOutside;
        const uint64_t sep = m.sep;
        const uint64_t wordBytes = ~sep;
        uint64_t outsideBytes = 0;
        if constexpr (kHeld)
            outsideBytes = wordBytes & ~held;
        if (sep == 0) {
            at.carry += 64;
            at.carryOutside = std::min(2u, outsideBefore + unsigned(std::popcount(outsideBytes)));
            return;
        }
        const unsigned first = std::countr_zero(sep);
        const unsigned firstOutside
            = outsideBefore + unsigned(std::popcount(outsideBytes & ((uint64_t(1) << first) - 1)));
        if (firstOutside <= outsideAllowed_ || at.lastCtlPlus1 > at.nextTok)
            endWord(at, at.carry + first, at.nextTok, at.b + first);
        uint64_t ends = sep & (sep - 1) & (ofRange_(wordBytes) << 1);
        if constexpr (kHeld) {
            // Bytes outside the set; with a blank, those after another in the same word.
            uint64_t outside = outsideBytes;
            if (outsideAllowed_ == 1)
                outside &= blockloop::fillUp(outside, wordBytes) << 1;
            ends &= ~(blockloop::fillUp(outside, wordBytes) << 1);
        }
        for (uint64_t e = ends; e; e &= e - 1) {
            const unsigned i = std::countr_zero(e);
            const unsigned before = 63 - std::countl_zero(sep & ((uint64_t(1) << i) - 1));
            judge_.candidateInRange(p_, at.b + before + 1, at.b + i, view_.avail());
        }
        const unsigned after = std::countl_zero(sep);
        at.nextTok = at.b + 64 - after;
        at.carry = after;
        // Counted, not capped (the block holds fewer than 64); the last
        // separator is not among them.
        at.carryOutside = unsigned(std::popcount(outsideBytes >> (63 - after)));
    }

    // The general strategy: a word's length is the difference of the running
    // counts at the separators around it.
    [[gnu::always_inline]] void wordsByCounts(Cursor &at, const Masks &m)
    {
        size_t lastCum = size_t(0) - at.carry;
        for (uint64_t s = m.sep; s; s &= s - 1) {
            const unsigned bit = std::countr_zero(s);
            const size_t cum = std::popcount(m.cnt & ((uint64_t(1) << bit) - 1));
            const size_t tokStart = at.nextTok, tokEnd = at.b + bit;
            at.nextTok = tokEnd + 1;
            endWord(at, cum - lastCum, tokStart, tokEnd);
            lastCum = cum;
        }
        at.carry = std::popcount(m.cnt) - lastCum;
    }

    // The word in progress runs on into the next piece.
    [[gnu::always_inline]] size_t carryIntoNextPiece(Cursor &at, size_t end)
    {
        if (view_.ended() || last_)
            return view_.end();
        if (s_.carry_.running())
            s_.carry_.append(p_, end);
        else if (at.nextTok < end)
            s_.carry_.start(p_ + at.nextTok, end - at.nextTok);
        return end;
    }

    Scanner &s_;
    WordJudge &judge_;
    PieceView &view_;
    const unsigned char *const p_;
    const bool last_;
    const bool utf8_;
    typename Build::Utf8Check &utf8Check_;
    // The shortest word looked at, the longest, and the difference; and the
    // word length tests for the longest, and for the range from the shortest.
    const size_t shortest_, length_, lengthSpan_;
    const blockloop::OnesEndingAt ofLength_;
    const blockloop::OnesEndingInRange ofRange_;
    // Words of one length only, and short: found from the masks with shifts.
    const bool byWidth_;
    // Words of a range of lengths: in plain text found from the masks too,
    // but one by one, as the range's ends are not one width.
    const bool byRange_;
    // How many bytes outside the letter set a word may hold: one with a blank.
    const unsigned outsideAllowed_;
    bool gatherBits_ = false;
    bool filterLetters_ = false;
};

template <typename Build> size_t Scanner::scanBlocksWith(size_t end) { return BlockLoop<Build>(*this).run(end); }

} // namespace quorvella
