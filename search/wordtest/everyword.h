// Every word as a word test: the anagram groups read all the words of a list.
#pragma once

#include "wordtest.h"

namespace quorvella {

// Every word that is not empty, up to the longest pattern's length.
WordTest everyWord();

} // namespace quorvella
