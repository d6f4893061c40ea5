// Which phrase lengths the candidate words' lengths can make, word count by word count.
#include "phraselengths.h"

namespace quorvella {

// A row is the row above shifted by each length, a machine word at a time.
PhraseLengths::PhraseLengths(const std::vector<uint32_t> &lengths, size_t maxWords, size_t longest)
{
    const size_t rowWords = longest / 64 + 1;
    rows_.assign(maxWords + 1, std::vector<uint64_t>(rowWords, 0));
    rows_[0][0] = 1;
    for (size_t d = 1; d <= maxWords; ++d) {
        const std::vector<uint64_t> &above = rows_[d - 1];
        std::vector<uint64_t> &row = rows_[d];
        for (uint32_t len : lengths) {
            const size_t skip = len / 64, bits = len % 64;
            for (size_t i = rowWords; i-- > skip;) {
                uint64_t v = above[i - skip] << bits;
                if (bits > 0 && i - skip > 0)
                    v |= above[i - skip - 1] >> (64 - bits);
                row[i] |= v;
            }
        }
        // Bits past the longest stay clear.
        row[rowWords - 1] &= ~uint64_t(0) >> (63 - longest % 64);
    }
}

} // namespace quorvella
