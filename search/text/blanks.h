// Patterns with blanks: a pattern's letters apart from its "?"s, each of which stands for any one character.
#pragma once

#include "text.h"

#include <cstddef>
#include <string_view>

namespace quorvella {

// A pattern's characters but its "?"s, in their order, and how many "?"s it has.
struct LettersAndBlanks
{
    Text letters;
    size_t blanks = 0;
};

LettersAndBlanks splitBlanks(std::u32string_view pattern);

} // namespace quorvella
