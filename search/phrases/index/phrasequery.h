// What --phrases asks for, and how the phrases found are handed on.
#pragma once

#include "text.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace quorvella {

// What --phrases asks for. Texts are lowercased and hold no space; a "?" in
// the phrase is a blank, standing for any one character of code 32 or above.
struct PhraseQuery
{
    Text phrase;
    size_t maxWords = 3;
    size_t minLength = 2;
    // Words every phrase holds, whether or not the list has them.
    std::vector<Text> with;
    // Words no phrase holds: left out of the candidates.
    std::vector<Text> without = {};
    // How many phrases of one batch (those that share all their words but the
    // last two) are held at once: a larger batch is found again slice by
    // slice, so memory stays bounded however many phrases there are.
    size_t heldPairs = size_t(1) << 18;
    // At most this many words a phrase: the search goes as deep as that.
    static constexpr size_t kMostWords = 255;
};

// Each phrase's words, in the collator's order; returns false to stop.
using PhraseTake = std::function<bool(const std::vector<std::string_view> &words)>;

} // namespace quorvella
