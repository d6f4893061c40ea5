// A pattern's distinct characters, numbered: the table beyond Latin-1.
#include "literals.h"

namespace quorvella {

namespace {

// An empty slot of the table of characters beyond Latin-1: no such key.
constexpr char32_t kNoChar = 0;

unsigned slotOf(char32_t c, unsigned shift) { return static_cast<unsigned>((uint32_t(c) * 0x9E3779B1u) >> shift); }

} // namespace

LiteralTable::LiteralTable() : LiteralTable(std::vector<char32_t>()) { }

LiteralTable::LiteralTable(const std::vector<char32_t> &distinct)
{
    lowId_.fill(-1);
    // A table at most half full, so that a look-up is a step or two.
    unsigned bits = 4;
    while ((size_t(1) << bits) < distinct.size() * 2)
        ++bits;
    highShift_ = 32 - bits;
    highIds_.assign(size_t(1) << bits, {kNoChar, -1});
    for (size_t k = 0; k < distinct.size(); ++k) {
        const char32_t c = distinct[k];
        if (c < 256) {
            lowId_[c] = static_cast<int32_t>(k);
            continue;
        }
        unsigned slot = slotOf(c, highShift_);
        while (highIds_[slot].first != kNoChar)
            slot = (slot + 1) & ((1u << bits) - 1);
        highIds_[slot] = {c, static_cast<int32_t>(k)};
    }
}

int LiteralTable::highId(char32_t c) const
{
    const unsigned mask = static_cast<unsigned>(highIds_.size()) - 1;
    for (unsigned slot = slotOf(c, highShift_);; slot = (slot + 1) & mask) {
        const auto &[key, id] = highIds_[slot];
        if (key == c)
            return id;
        if (key == kNoChar)
            return -1;
    }
}

} // namespace quorvella
