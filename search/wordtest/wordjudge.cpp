// Whether a word read from a list's bytes passes the word test: the plain ASCII way and the decoded way.
#include "wordjudge.h"

#include "wordrules.h"

#include <algorithm>
#include <cstring>

namespace quorvella {

namespace {

// What a test that keeps no pattern's exact characters is judged against:
// nothing, which turns the quick filter and the letter check off.
const PatternMatcher &exactOrNone(const WordTest &test)
{
    static const PatternMatcher none{Text()};
    return test.exactly() ? *test.exactly() : none;
}

} // namespace

WordJudge::WordJudge(const WordTest &test, Encoding enc, MatchSet &found)
    : test_(test), enc_(enc), utf8_(enc == Encoding::Utf8), length_(test.maxLength()),
      lengthSpan_(test.maxLength() - std::min(test.minLength(), test.maxLength())),
      oneLength_(test.exactly() != nullptr), oneOutside_(test.blanks() == 1),
      asciiBits_(exactOrNone(test).asciiLiteralBits()), quick_(exactOrNone(test)), letters_(test.letters()),
      found_(found)
{
}

bool WordJudge::keyIfMatch(std::string_view bytes, std::string &key)
{
    if (oneLength_) {
        // Decoded, lowered and tried a character at a time: most words are given
        // up at one of their first, which matters for long words beyond ASCII.
        PatternMatcher::Tally tally(*test_.exactly());
        bool control = false;
        key.clear();
        const bool placed = decodeEach(bytes, enc_, [&](char32_t c) {
            if (isRemovedPunctuation(c))
                return true;
            c = lowerChar(c);
            if (c < 32) {
                control = true;
                return false;
            }
            appendUtf8(c, key);
            return tally.place(c);
        });
        if (!control)
            return placed && tally.complete();
        // A control character never stands for "?": the whole word goes through the scan.
    }
    if (length_ - countedChars(bytes, utf8_) > lengthSpan_)
        return false;
    word_.clear();
    decodeAppend(bytes, enc_, word_);
    std::erase_if(word_, isRemovedPunctuation);
    for (char32_t &c : word_)
        c = lowerChar(c);
    if (!test_.accepts(word_))
        return false;
    key.clear();
    for (char32_t c : word_)
        appendUtf8(c, key);
    return true;
}

void WordJudge::insertIfMatch(std::string_view bytes)
{
    if (keyIfMatch(bytes, key_))
        found_.insert(key_);
}

bool WordJudge::ruledPlain(const unsigned char *t, size_t n)
{
    alignas(16) char lowered[16];
    if (!quick_.lowerPlain(t, n, lowered))
        return false;
    if (test_.acceptsAscii(reinterpret_cast<const unsigned char *>(lowered), n))
        found_.insertPadded(lowered, n);
    return true;
}

void WordJudge::candidateSlow(const unsigned char *t, size_t n)
{
    // Longer than the pattern in bytes, and no ASCII letter to look for: only
    // the full test can tell.
    if (oneLength_ && n != length_ && asciiBits_ == 0) {
        insertIfMatch(std::string_view(reinterpret_cast<const char *>(t), n));
        return;
    }
    bool plain = length_ - n <= lengthSpan_;
    uint32_t bits = 0;
    for (size_t i = 0; i < n; ++i) {
        plain &= isPlainWordByte(t[i]);
        bits |= uint32_t(1) << (t[i] & 31);
    }
    if (plain) {
        if ((asciiBits_ & ~bits) != 0)
            return;
        unsigned char word[kMaxPatternLength + 16];
        for (size_t i = 0; i < n; ++i)
            word[i] = static_cast<unsigned char>(t[i] >= 'A' && t[i] <= 'Z' ? t[i] + 32 : t[i]);
        std::memset(word + n, 0, 16);
        if (test_.acceptsAscii(word, n))
            found_.insert(std::string_view(reinterpret_cast<const char *>(word), n));
        return;
    }
    // Only two characters beyond ASCII lower to ASCII letters: U+0130 to "i"
    // and U+212A to "k". Their UTF-8 lead bytes stand in for those letters.
    if (utf8_) {
        for (size_t i = 0; i < n; ++i) {
            bits |= t[i] == 0xC4 ? uint32_t(1) << ('i' & 31) : 0;
            bits |= t[i] == 0xE2 ? uint32_t(1) << ('k' & 31) : 0;
        }
    }
    if ((asciiBits_ & ~bits) == 0)
        insertIfMatch(std::string_view(reinterpret_cast<const char *>(t), n));
}

} // namespace quorvella
