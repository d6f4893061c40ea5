// Which phrase lengths the candidate words' lengths can make, word count by word count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvella {

// A search that cannot end on the length of what is left is never begun.
class PhraseLengths
{
public:
    PhraseLengths() = default;
    // `lengths`: the words' lengths, each once; totals of up to `maxWords`
    // of them are kept up to `longest`.
    PhraseLengths(const std::vector<uint32_t> &lengths, size_t maxWords, size_t longest);

    // Whether `words` words can make `length` characters.
    bool reachable(size_t words, size_t length) const
    {
        return words < rows_.size() && length / 64 < rows_[words].size()
            && (rows_[words][length / 64] >> (length % 64) & 1);
    }

private:
    // Bit n of rows_[d]: whether d words can make n characters.
    std::vector<std::vector<uint64_t>> rows_;
};

} // namespace quorvella
