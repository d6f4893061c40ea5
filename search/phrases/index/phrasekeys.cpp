// Phrase keys: the characters of a phrase, counted, and words taken out of them.
#include "phrasekeys.h"

#include <algorithm>

namespace quorvella::phrase {

bool takeOut(std::vector<std::pair<char32_t, size_t>> &have, size_t &blanks, const Text &word)
{
    for (char32_t c : word) {
        auto it = std::find_if(have.begin(), have.end(), [c](const auto &p) { return p.first == c; });
        if (it != have.end() && it->second > 0) {
            --it->second;
            continue;
        }
        // A blank never stands for a control character.
        if (c < 32 || blanks == 0)
            return false;
        --blanks;
    }
    return true;
}

std::vector<std::pair<char32_t, size_t>> counts(const Text &t)
{
    std::vector<std::pair<char32_t, size_t>> out;
    for (char32_t c : t) {
        auto it = std::find_if(out.begin(), out.end(), [c](const auto &p) { return p.first == c; });
        if (it == out.end())
            out.emplace_back(c, 1);
        else
            ++it->second;
    }
    return out;
}

} // namespace quorvella::phrase
