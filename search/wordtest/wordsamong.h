// The words of a given list as a word test: data on words read for those words alone.
#pragma once

#include "matches.h"
#include "wordtest.h"

namespace quorvella {

// Exactly the words of `words` (lowercased, UTF-8), which must outlive the
// test and its copies.
WordTest wordsAmong(const WordBuffer &words);

} // namespace quorvella
