// The phrase's alphabet: which field of a phrase key counts each character, and the sums of keys that say what fits.
#include "phrasealphabet.h"

#include "wordlist.h"

#include <algorithm>
#include <array>
#include <bit>

namespace quorvella {

using phrase::counts;
using phrase::Key;
using phrase::Rest;

PhraseAlphabet::PhraseAlphabet(const Text &letters, size_t blanks)
{
    unsigned word = 0, used = 0;
    for (const auto &[c, n] : counts(letters))
        addField(Field{c, 0, 0, 0, n}, word, used);
    if (blanks > 0)
        addField(Field{U'?', 0, 0, 0, blanks, true}, word, used);
}

// Places a field after those before it, in the first integer while it has room.
void PhraseAlphabet::addField(Field f, unsigned &word, unsigned &used)
{
    f.width = static_cast<unsigned>(std::bit_width(f.cap)) + 1;
    if (used + f.width > 64) {
        ++word;
        used = 0;
    }
    if (word > 1)
        throw SearchError(QStringLiteral("The phrase has too many different characters"));
    f.word = word;
    f.shift = used;
    const uint64_t guard = uint64_t(1) << (used + f.width - 1);
    (word == 0 ? guards_.lo : guards_.hi) |= guard;
    (word == 0 ? belowGuards_.lo : belowGuards_.hi) |= guard - (uint64_t(1) << used);
    fieldAtGuard_[word * 64 + used + f.width - 1] = static_cast<int>(fields_.size());
    if (f.others)
        othersField_ = static_cast<int>(fields_.size());
    fields_.push_back(f);
    controlField_.push_back(!f.others && f.c < 32);
    used += f.width;
}

Key PhraseAlphabet::keyOf(const Text &word, bool &inAlphabet) const
{
    Key k;
    std::array<size_t, 64> seen{};
    size_t others = 0;
    for (char32_t c : word) {
        auto it = std::find_if(fields_.begin(), fields_.end(), [c](const Field &f) { return !f.others && f.c == c; });
        const auto f = static_cast<size_t>(it - fields_.begin());
        if (it != fields_.end() && seen[f] < it->cap) {
            ++seen[f];
            (it->word == 0 ? k.lo : k.hi) += uint64_t(1) << it->shift;
            continue;
        }
        // Beyond the phrase's characters: only a blank stands for it, and a
        // blank never stands for a control character.
        if (othersField_ < 0 || c < 32) {
            inAlphabet = false;
            return k;
        }
        ++others;
    }
    if (others > 0) {
        const Field &f = fields_[static_cast<size_t>(othersField_)];
        if (others > f.cap) {
            inAlphabet = false;
            return k;
        }
        (f.word == 0 ? k.lo : k.hi) += uint64_t(others) << f.shift;
    }
    return k;
}

bool PhraseAlphabet::fits(const Rest &r, const Key &w, size_t wordLength, Rest &out) const
{
    if (wordLength > r.length)
        return false;
    uint64_t t[2] = {(r.key.lo | guards_.lo) - w.lo, (r.key.hi | guards_.hi) - w.hi};
    const uint64_t g[2] = {guards_.lo, guards_.hi};
    size_t deficit = 0;
    for (unsigned i = 0; i < 2; ++i) {
        uint64_t under = ~t[i] & g[i];
        if (under == 0)
            continue;
        // Characters the rest lacks: blanks stand for them, if there are enough.
        if (r.blanks == 0)
            return false;
        for (; under; under &= under - 1) {
            const unsigned top = static_cast<unsigned>(std::countr_zero(under));
            const int f = fieldAtGuard_[i * 64 + top];
            if (controlField_[static_cast<size_t>(f)])
                return false;
            const Field &field = fields_[static_cast<size_t>(f)];
            const uint64_t mask = ((uint64_t(1) << (field.width - 1)) - 1) << field.shift;
            deficit += (uint64_t(1) << (field.width - 1)) - ((t[i] & mask) >> field.shift);
            t[i] &= ~mask;
        }
        if (deficit > r.blanks)
            return false;
    }
    out.key = Key{t[0] & ~g[0], t[1] & ~g[1]};
    out.blanks = r.blanks - deficit;
    out.length = r.length - wordLength;
    return true;
}

} // namespace quorvella
