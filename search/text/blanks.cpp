// Patterns with blanks: a pattern's letters apart from its "?"s, each of which stands for any one character.
#include "blanks.h"

namespace quorvella {

LettersAndBlanks splitBlanks(std::u32string_view pattern)
{
    LettersAndBlanks out;
    for (char32_t c : pattern) {
        if (c == U'?')
            ++out.blanks;
        else
            out.letters += c;
    }
    return out;
}

} // namespace quorvella
