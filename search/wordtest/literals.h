// A pattern's distinct characters, numbered, and the ASCII count-down that words are tried with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvella {

// Numbers the distinct characters of a pattern (0, 1, ... in the order
// given) and finds a character's number in a step or two, whatever its
// script, so that a word is tried in time linear in its length.
class LiteralTable
{
public:
    LiteralTable();
    explicit LiteralTable(const std::vector<char32_t> &distinct);

    // The character's number, or -1 when the pattern does not hold it.
    int id(char32_t c) const { return c < 256 ? lowId_[c] : highId(c); }

private:
    int highId(char32_t c) const;

    std::array<int32_t, 256> lowId_;
    std::vector<std::pair<char32_t, int32_t>> highIds_; // open addressing, keyed by character
    unsigned highShift_ = 0;
};

// For a word of printable ASCII (codes 33 to 126) given as bytes: how many of
// its bytes, lowercased, find a use left in `left`, counted down from `need`.
// Only the entries the word touched are put back afterwards, which is
// cheaper than copying the table for every word.
inline size_t takeAscii(const unsigned char *word, size_t n, std::array<uint8_t, 256> &left,
                        const std::array<uint8_t, 256> &need)
{
    size_t taken = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c += 32;
        // Branch-free: letters are unpredictable.
        const unsigned have = left[c];
        const unsigned take = have != 0;
        left[c] = static_cast<uint8_t>(have - take);
        taken += take;
    }
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = word[i];
        if (c >= 'A' && c <= 'Z')
            c += 32;
        left[c] = need[c];
    }
    return taken;
}

} // namespace quorvella
