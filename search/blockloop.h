// The block loop, written once: each build's file includes it and compiles it for its own processor family.
#pragma once

#include "blockmasks.h"
#include "processor.h"
#include "wordscanner.h"

#include <bit>
#include <cstring>

// A build is a type that gives the loop:
//   kBuild: which of the builds it is;
//   Classifier(bool utf8, const uint8_t (&letters)[16]): set up once for a run of blocks, with
//     Masks classify(const unsigned char *q): one 64-byte block's masks, and
//     (with kFiltersLetters) uint64_t held(const unsigned char *q): the block's ASCII bytes in the letter table;
//   Utf8Check: its UTF-8 check, one of the types the scanner holds;
//   kLineEnds: whether classify always fills in the line ends;
//   kGathersBits: whether it has pext(bits, mask) and pdep(bits, mask);
//   kFiltersLetters: whether its classifier has held(q).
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
// follow on from it without a gap: a carry that runs from the bottom up.
inline uint64_t fillUp(uint64_t seeds, uint64_t through)
{
    for (unsigned shift = 1; shift < 64; shift <<= 1) {
        seeds |= (seeds << shift) & through;
        through &= through << shift;
    }
    return seeds;
}

// Bits i of x with bits i-n+1..i all set (bits below the block count as clear).
inline uint64_t onesEndingAt(uint64_t x, size_t n)
{
    uint64_t acc = ~uint64_t(0), run = x;
    size_t shift = 0;
    for (size_t w = 1; w <= n; w <<= 1) {
        if (n & w) {
            acc &= run << shift;
            shift += w;
        }
        run &= run << w;
    }
    return acc;
}

} // namespace blockloop

template <typename Build> Masks classifyBlockWith(const unsigned char *q, bool utf8)
{
    const uint8_t noLetters[16] = {};
    return typename Build::Classifier(utf8, noLetters).classify(q);
}

// Scans bytes [0, end) of the piece at hand; unless the piece is the
// content's last, end is a multiple of 64.
template <typename Build> size_t Scanner::scanBlocksWith(size_t end)
{
    using blockloop::fillDown;
    using blockloop::fillUp;
    using blockloop::onesEndingAt;
    countBlockLoopRun(Build::kBuild);
    const unsigned char *p = p_;
    const bool last = final_;
    auto &utf8Check = *std::get_if<typename Build::Utf8Check>(&utf8Check_);
    bool gatherBits = false;
    if constexpr (Build::kGathersBits)
        gatherBits = gatherBits_;

    // carry: characters of the word in progress before the current block;
    // nextTok: where that word starts.
    size_t carry = 0, nextTok = 0, lastCtlPlus1 = 0;
    // With line ends in every block's masks: whether the line so far has a character above 32.
    [[maybe_unused]] bool lineReal = realSeen_;
    size_t b = 0;
    // Decides at the end of each word whether its length may lie in the test's range.
    auto endToken = [&](size_t len, size_t tokStart, size_t tokEnd) {
        if (inTok_) [[unlikely]] {
            finishToken(tokEnd);
            return;
        }
        if ((length_ - len <= lengthSpan_) | ((len > length_) & (lastCtlPlus1 > tokStart))) [[unlikely]] {
            if (lastCtlPlus1 > tokStart)
                controlToken(len, tokStart, tokEnd);
            else
                candidate(tokStart, tokEnd);
        }
    };
    bool done = false;
    // Blocks are classified a batch at a time, in a loop that does nothing
    // else, so that its constants stay in registers; the words are then found
    // block by block from the masks. The bytes a batch ahead are asked for early.
    constexpr size_t kBatch = 32;
    Masks batch[kBatch];
    // With a letter set: each block's bytes that a match may hold, looked up
    // with the classification, where the table stays in a register.
    [[maybe_unused]] uint64_t held[kBatch];
    // Words of one length only, and short: found from the masks with shifts.
    const bool byWidth = oneLength_ && length_ < 63;
    // Words of a range of lengths: in plain text found from the masks too,
    // but one by one, as the range's ends are not one width.
    const bool byRange = !oneLength_;
    const size_t shortest = length_ - lengthSpan_;
    bool filterLetters = false;
    if constexpr (Build::kFiltersLetters)
        filterLetters = letters_.on() && (byWidth || byRange);
    const typename Build::Classifier classifier(utf8_, letters_.byLow());
    // With a letter set and a range of lengths: how many bytes outside the set
    // the word in progress has shown in earlier blocks (2 stands for more), so
    // that a word that runs across blocks is dropped like one inside a block.
    // Zero where unknown: the word is then judged.
    unsigned carryOutside = 0;
    const unsigned outsideAllowed = oneOutside_ ? 1 : 0;
    while (!done && (b < end || (last && b == end))) {
        size_t n = 0;
        while (n < kBatch && end - b >= 64 * (n + 1)) {
            const unsigned char *q = p + b + 64 * n;
            __builtin_prefetch(q + 2048);
            const Masks m = classifier.classify(q);
            if (m.nul)
                break;
            if (utf8_ && !utf8Check.check(q, 64, m.high)) {
                invalid_ = true;
                return 0;
            }
            if constexpr (Build::kFiltersLetters) {
                if (filterLetters)
                    held[n] = classifier.held(q);
            }
            // Field by field: a copy of the whole may be done in wider moves
            // than the stores that just made it, which stalls.
            Masks &to = batch[n++];
            to.sep = m.sep;
            to.cnt = m.cnt;
            to.ctl = m.ctl;
            to.high = m.high;
            to.eol = m.eol;
            to.nul = 0;
        }
        if (n == 0) {
            // The content's tail, or a block with a NUL.
            unsigned char pad[64];
            const unsigned char *q = p + b;
            size_t realLen = 64;
            if (end - b < 64) {
                // Padded with line ends; the first one closes the last word.
                realLen = end - b;
                std::memset(pad, '\n', sizeof pad);
                std::memcpy(pad, p + b, realLen);
                q = pad;
                done = true;
            }
            Masks m = classifier.classify(q);
            if (realLen < 64) {
                const uint64_t keep = (uint64_t(1) << realLen) - 1;
                m.ctl &= keep;
                m.high &= keep;
                m.nul &= keep;
            }
            if (m.nul) {
                // The content ends at the first NUL.
                const unsigned i = std::countr_zero(m.nul);
                const uint64_t keep = (uint64_t(1) << i) - 1;
                m.sep |= ~keep;
                m.eol |= ~keep; // the content's end ends its line
                m.cnt &= keep;
                m.ctl &= keep;
                m.high &= keep;
                realLen = i;
                end_ = b + i;
                done = true;
                ended_ = true;
            }
            if (utf8_ && !utf8Check.check(q, realLen, m.high)) {
                invalid_ = true;
                return 0;
            }
            if constexpr (Build::kFiltersLetters) {
                // Bytes past the content are separators: what they hold does not matter.
                if (filterLetters)
                    held[n] = classifier.held(q);
            }
            batch[n++] = m;
        }
        for (size_t k = 0; k < n; ++k, b += 64) {
            Masks m = batch[k];
            // Control characters left in the block stand inside words, where they
            // count like any character; unless the run of blanks at the block's
            // end leads beyond the bytes at hand, where its fate is still open.
            bool ctlOpen = false;
            if (m.ctl) [[unlikely]] {
                // Control characters before a line's first word or after its
                // last are trimmed with the blanks: they separate like spaces.
                // Runs of blanks are found from where a line starts by carrying
                // through them, and from where it ends by filling down through them.
                const uint64_t blank = m.ctl | (m.sep & ~m.eol);
                uint64_t starts = m.eol << 1;
                bool lineStartsReal;
                if constexpr (Build::kLineEnds)
                    lineStartsReal = lineReal;
                else
                    lineStartsReal = realSeenBefore(b);
                if (!lineStartsReal)
                    starts |= 1;
                starts &= blank;
                uint64_t trimmed = blank & ~(blank + starts) & m.ctl;
                if (m.ctl & ~trimmed) {
                    uint64_t ends = m.eol >> 1;
                    if (blank >> 63) {
                        const Ahead after = aheadFrom(b + 64);
                        ends |= uint64_t(after == Ahead::LineEnd) << 63;
                        ctlOpen = after == Ahead::Unknown;
                    }
                    const uint64_t seeds = ends & blank;
                    uint64_t filled;
                    if constexpr (Build::kGathersBits) {
                        // Each seed tops a run of blanks: the bottoms of the seeded runs,
                        // gathered and put back in place, and each run is a subtraction.
                        if (gatherBits) {
                            const uint64_t tops = blank & ~(blank >> 1), bottoms = blank & ~(blank << 1);
                            filled = (seeds - Build::pdep(Build::pext(seeds, tops), bottoms)) | seeds;
                        } else {
                            filled = fillDown(seeds, blank);
                        }
                    } else {
                        filled = fillDown(seeds, blank);
                    }
                    trimmed |= filled & m.ctl;
                }
                m.ctl &= ~trimmed;
                m.sep |= trimmed;
                m.cnt &= ~trimmed;
                if (m.ctl)
                    lastCtlPlus1 = b + (63 - std::countl_zero(m.ctl)) + 1;
            }
            const unsigned outsideBefore = carryOutside;
            carryOutside = 0;
            const uint64_t sep = m.sep;
            if ((m.cnt | sep) == ~uint64_t(0) && !ctlOpen && byWidth) {
                // Plain text: every byte separates or counts, so a word's length is
                // its width, and the words of exactly the test's length are found
                // with shifts instead of one by one.
                if (sep == 0) {
                    carry += 64;
                } else {
                    const unsigned first = std::countr_zero(sep);
                    endToken(carry + first, nextTok, b + first);
                    // Words with a byte no match holds are dropped with the same shifts,
                    // before the unpredictable work of judging them one by one.
                    uint64_t wordBytes = ~sep;
                    if constexpr (Build::kFiltersLetters) {
                        if (filterLetters)
                            wordBytes &= held[k] | m.high;
                    }
                    const uint64_t inside = sep & (onesEndingAt(wordBytes, length_) << 1) & (sep << (length_ + 1));
                    for (uint64_t e = inside; e; e &= e - 1) {
                        const unsigned i = std::countr_zero(e);
                        candidate(b + i - length_, b + i);
                    }
                    const unsigned lastBit = 63 - std::countl_zero(sep);
                    nextTok = b + lastBit + 1;
                    carry = 63 - lastBit;
                }
            } else if (gatherBits && !ctlOpen && byWidth) {
                // Punctuation or characters beyond ASCII: the bytes that count or
                // separate are gathered, so a word's length is a width again, and
                // the words found are put back in place.
                if constexpr (Build::kGathersBits) {
                    const uint64_t keep = m.cnt | sep;
                    if (sep == 0) {
                        carry += std::popcount(m.cnt);
                    } else {
                        const uint64_t s = Build::pext(sep, keep);
                        endToken(carry + std::countr_zero(s), nextTok, b + std::countr_zero(sep));
                        uint64_t wordBytes = ~s;
                        if constexpr (Build::kFiltersLetters) {
                            if (filterLetters)
                                wordBytes &= Build::pext(held[k] | m.high, keep);
                        }
                        const uint64_t inside = s & (onesEndingAt(wordBytes, length_) << 1) & (s << (length_ + 1));
                        for (uint64_t e = inside; e; e &= e - 1) {
                            const unsigned i = std::countr_zero(e);
                            const unsigned end = std::countr_zero(Build::pdep(uint64_t(1) << i, keep));
                            const unsigned before
                                = std::countr_zero(Build::pdep(uint64_t(1) << (i - length_ - 1), keep));
                            candidate(b + before + 1, b + end);
                        }
                        nextTok = b + (63 - std::countl_zero(sep)) + 1;
                        carry = std::popcount(keep) - 1 - (63 - std::countl_zero(s));
                    }
                }
            } else if (byRange && (m.cnt | sep) == ~uint64_t(0) && !ctlOpen) {
                // Plain text again, for a range of lengths: the words wholly in
                // the block whose widths lie in the range (and, with a letter
                // set, that hold no byte outside it) are judged one by one.
                const uint64_t wordBytes = ~sep;
                uint64_t outsideBytes = 0;
                if constexpr (Build::kFiltersLetters) {
                    if (filterLetters)
                        outsideBytes = wordBytes & ~(held[k] | m.high);
                }
                if (sep == 0) {
                    carry += 64;
                    carryOutside = std::min(2u, outsideBefore + unsigned(std::popcount(outsideBytes)));
                } else {
                    const unsigned first = std::countr_zero(sep);
                    const unsigned firstOutside
                        = outsideBefore + unsigned(std::popcount(outsideBytes & ((uint64_t(1) << first) - 1)));
                    if (firstOutside <= outsideAllowed || inTok_ || lastCtlPlus1 > nextTok)
                        endToken(carry + first, nextTok, b + first);
                    uint64_t ends = sep & (sep - 1) & (onesEndingAt(wordBytes, shortest) << 1);
                    if (length_ < 63)
                        ends &= ~(onesEndingAt(wordBytes, length_ + 1) << 1);
                    if constexpr (Build::kFiltersLetters) {
                        if (filterLetters) {
                            // Bytes outside the set; with a blank, those after another in the same word.
                            uint64_t outside = outsideBytes;
                            if (oneOutside_)
                                outside &= fillUp(outside, wordBytes) << 1;
                            ends &= ~(fillUp(outside, wordBytes) << 1);
                        }
                    }
                    for (uint64_t e = ends; e; e &= e - 1) {
                        const unsigned i = std::countr_zero(e);
                        const unsigned before = 63 - std::countl_zero(sep & ((uint64_t(1) << i) - 1));
                        candidate(b + before + 1, b + i);
                    }
                    const unsigned lastBit = 63 - std::countl_zero(sep);
                    nextTok = b + lastBit + 1;
                    carry = 63 - lastBit;
                    carryOutside
                        = lastBit == 63 ? 0 : std::min(2u, unsigned(std::popcount(outsideBytes >> (lastBit + 1))));
                }
            } else {
                // A word's length is the difference of the running counts at the
                // separators around it.
                size_t lastCum = size_t(0) - carry;
                for (uint64_t s = sep; s; s &= s - 1) {
                    const unsigned bit = std::countr_zero(s);
                    const size_t cum = std::popcount(m.cnt & ((uint64_t(1) << bit) - 1));
                    const size_t tokStart = nextTok, tokEnd = b + bit;
                    nextTok = tokEnd + 1;
                    endToken(cum - lastCum, tokStart, tokEnd);
                    lastCum = cum;
                }
                carry = std::popcount(m.cnt) - lastCum;
            }
            if constexpr (Build::kLineEnds) {
                // Whether the line at the next block's start has a character above 32 yet.
                const uint64_t real = ~(m.sep | m.ctl);
                lineReal = m.eol ? ((real >> (63 - std::countl_zero(m.eol))) >> 1) != 0 : (lineReal || real != 0);
            }
        }
        // A block is a unit of work; counted a batch at a time, off the loop's path.
        throttle_.tick(static_cast<uint32_t>(n));
    }
    if (ended_ || last)
        return end_;
    // The word in progress runs on into the next piece.
    if (inTok_)
        appendToken(p, end);
    else if (nextTok < end)
        startToken(nextTok, end);
    return end;
}

} // namespace quorvella
