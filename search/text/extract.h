// `ExtractWords`: the words of one line, by the word rules.
#pragma once

#include "text.h"
#include "wordrules.h"

namespace quorvella {

// Appends the words of one (already lowercased) line to `words`, in line order:
// the line trimmed of characters up to code 32, split at runs of spaces, with
// every ',', '.', ';' and ':' removed. Empty words are kept.
void ExtractWords(Text line, TextList &words);

} // namespace quorvella
