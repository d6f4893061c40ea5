// Words within letters as a word test: words made of some of a set of letters, each used once, with so many blanks.
#pragma once

#include "wordtest.h"

namespace quorvella {

// Words of `minLength` characters or more made of some of `letters`, each
// used at most once, with `blanks` more characters free, each standing for
// any one character of code 32 or above. `letters` holds no "?" and no
// space; words are as long as letters and blanks together at most (and
// never longer than the longest pattern).
WordTest lettersWithin(const Text &letters, size_t blanks, size_t minLength);

} // namespace quorvella
