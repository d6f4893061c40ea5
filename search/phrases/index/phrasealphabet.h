// The phrase's alphabet: which field of a phrase key counts each character, and the sums of keys that say what fits.
#pragma once

#include "phrasekeys.h"
#include "text.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvella {

// One field per character of the phrase, wide enough for its count, with a
// guard bit above it; with blanks, one more field for the characters beyond
// the phrase's. Whether a word fits in what is left is then a subtraction.
class PhraseAlphabet
{
public:
    using Key = phrase::Key;
    using Rest = phrase::Rest;
    // One character's count in a key. With blanks, one more field counts the
    // characters a word holds beyond the phrase's: those it has that the phrase
    // has not, and those it has more often than the phrase. Only blanks can
    // stand for them, whatever else is left, so which they are does not matter,
    // and the key's size depends on the phrase alone, not on the list.
    struct Field
    {
        char32_t c;
        unsigned word; // 0: lo, 1: hi
        unsigned shift;
        unsigned width; // with the guard bit
        size_t cap; // the phrase's count of c; for the field of the others, the blanks
        bool others = false;
    };

    // Throws SearchError when the phrase has too many different characters
    // for the two integers of a key.
    PhraseAlphabet(const Text &letters, size_t blanks);

    // The key of `word`; `inAlphabet` turns false when no rest of the phrase
    // can hold it.
    Key keyOf(const Text &word, bool &inAlphabet) const;
    // Whether a word of key `w` and length `wordLength` fits in `r`; if so,
    // what is left of `r` after it goes to `out`.
    bool fits(const Rest &r, const Key &w, size_t wordLength, Rest &out) const;

    size_t fieldCount() const { return fields_.size(); }
    unsigned countOf(const Key &k, size_t field) const
    {
        const Field &f = fields_[field];
        return static_cast<unsigned>(((f.word == 0 ? k.lo : k.hi) >> f.shift) & ((uint64_t(1) << (f.width - 1)) - 1));
    }
    // The guard bits of the fields `k` has some of.
    Key held(const Key &k) const
    {
        return Key{(k.lo + belowGuards_.lo) & guards_.lo, (k.hi + belowGuards_.hi) & guards_.hi};
    }
    // A bit per field: which characters `k` holds.
    uint64_t fieldsOf(const Key &k) const
    {
        uint64_t held = 0;
        for (size_t f = 0; f < fields_.size(); ++f)
            held |= uint64_t(countOf(k, f) > 0) << f;
        return held;
    }
    // The fields whose characters a key holding one of them cannot take
    // from `r`: those it has none of, when it has no blanks.
    uint64_t gone(const Rest &r) const { return r.blanks > 0 ? 0 : ~fieldsOf(r.key); }

private:
    void addField(Field f, unsigned &word, unsigned &used);

    std::vector<Field> fields_;
    Key guards_;
    // Per field, all the bits below its guard: a key plus these, kept to the
    // guards, shows which characters the key holds.
    Key belowGuards_;
    // Per guard bit (0..127): its field, or -1.
    std::vector<int> fieldAtGuard_ = std::vector<int>(128, -1);
    std::vector<bool> controlField_;
    // The field of the characters beyond the phrase's, or -1 without blanks.
    int othersField_ = -1;
};

} // namespace quorvella
