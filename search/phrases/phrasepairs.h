// The last two words of one batch of phrases: the pairs of words, held a slice at a time so that memory stays bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvella {

// A batch is all the phrases that share their words but the last two. Its
// pairs are gathered over the keys; once more than a slice is held, only the
// first slice's are kept, and the keys are gone over again for the next.
class PhrasePairs
{
public:
    using Pair = std::pair<uint32_t, uint32_t>;

    // Pairs of words at or after `minRank`, `slice` of them at a time.
    PhrasePairs(size_t slice, uint32_t minRank);

    // The pairs of a word of `xs` and one of `ys` (word ranks in order) that
    // belong to this slice, whichever comes first; `sameKey`: the two are one key's words.
    void add(const std::vector<uint32_t> &xs, const std::vector<uint32_t> &ys, bool sameKey);
    // This slice's pairs, in order.
    const std::vector<Pair> &sorted();
    // Turns to the next slice, to be gathered anew; false when there is none.
    bool nextSlice();

private:
    void between(const std::vector<uint32_t> &xs, const std::vector<uint32_t> &ys, bool same);

    std::vector<Pair> pairs_;
    const size_t slice_;
    const uint32_t minRank_;
    // The pairs handed on so far end at after_, when hasAfter_; those found
    // are kept up to bound_.
    Pair after_;
    bool hasAfter_ = false;
    Pair bound_{UINT32_MAX, UINT32_MAX};
    // Whether pairs past bound_ were let go.
    bool sliced_ = false;
};

} // namespace quorvella
