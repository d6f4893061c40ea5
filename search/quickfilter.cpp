// The quick filter for short ASCII words: a word of the pattern's length judged 16 bytes at a time.
#include "quickfilter.h"

#include <algorithm>
#include <cstring>

namespace quorvella {

QuickFilter::QuickFilter(const PatternMatcher &matcher) : length_(matcher.length())
{
#if defined(__SSE2__)
    // A longer pattern would make the memset below write past lenMask_, so it leaves kind_ at its
    // initial value.
    if (!matcher.canMatch() || length_ > sizeof lenMask_)
        return;
    const Text &pattern = matcher.pattern();
    const auto any = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), U'?'));
    const bool ascii = std::all_of(pattern.begin(), pattern.end(), [](char32_t c) { return c < 128; });
    size_t distinct = 0;
    for (char32_t c : pattern) {
        // Setting bit 0x20 makes A and a alike, and repeats count: Tea and eat both give 116 + 101
        // + 97 = 314.
        letterSum_ += static_cast<uint32_t>(c | 0x20);
        const auto folded = static_cast<unsigned char>(c | 0x20);
        if (c == U'?' || c >= 128 || std::find(letters_, letters_ + letterCount_, folded) != letters_ + letterCount_)
            continue;
        // Once letters_ is full, a repeat of a letter left out counts again, but distinct is past
        // the limit by then.
        ++distinct;
        if (letterCount_ < sizeof letters_)
            letters_[letterCount_++] = folded;
    }
    // An ASCII pattern with some ? and more distinct letters than letters_ holds takes no branch.
    if (any == length_)
        kind_ = Kind::AnyWord;
    else if (!ascii)
        kind_ = Kind::NoAscii;
    else if (any == 0)
        kind_ = Kind::Sum;
    else if (distinct <= sizeof letters_)
        kind_ = Kind::Letters;
    std::memset(lenMask_, 0xFF, length_);
#else
    (void)matcher;
#endif
}

} // namespace quorvella
