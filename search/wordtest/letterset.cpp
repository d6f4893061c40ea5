// The bytes that may stand in a word matching a pattern without "?".
#include "letterset.h"

#include "text.h"

namespace quorvella {

LetterSet::LetterSet(const PatternMatcher &matcher)
{
    on_ = matcher.canMatch() && !matcher.hasWildcard();
    for (unsigned b = 0; b < 128; ++b) {
        // Words are lowercased before they are matched.
        if (!on_ || matcher.holdsLowChar(static_cast<unsigned char>(lowerChar(b))))
            byLow_[b & 15] |= static_cast<uint8_t>(1u << (b >> 4));
    }
}

} // namespace quorvella
