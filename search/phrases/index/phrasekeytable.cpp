// The phrase keys found by their value: a hash table behind a filter of one bit per hash value.
#include "phrasekeytable.h"

namespace quorvella {

PhraseKeyTable::PhraseKeyTable(const std::vector<phrase::Key> &keys)
{
    for (size_t i = 0; i < keys.size(); ++i)
        index_.emplace(keys[i], static_cast<uint32_t>(i));
    size_t bits = 1024;
    while (bits < 16 * keys.size())
        bits *= 2;
    bits_.assign(bits / 64, 0);
    bitMask_ = bits - 1;
    for (const phrase::Key &k : keys) {
        const size_t h = phrase::KeyHash()(k) >> 7 & bitMask_;
        bits_[h / 64] |= uint64_t(1) << (h % 64);
    }
}

} // namespace quorvella
