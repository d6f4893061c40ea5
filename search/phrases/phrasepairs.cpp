// The last two words of one batch of phrases: the pairs of words, held a slice at a time so that memory stays bounded.
#include "phrasepairs.h"

#include <algorithm>
#include <cstddef>

namespace quorvella {

PhrasePairs::PhrasePairs(size_t slice, uint32_t minRank) : slice_(std::max<size_t>(slice, 1)), minRank_(minRank) { }

void PhrasePairs::add(const std::vector<uint32_t> &xs, const std::vector<uint32_t> &ys, bool sameKey)
{
    between(xs, ys, sameKey);
    if (!sameKey)
        between(ys, xs, false);
    if (pairs_.size() >= 2 * slice_) {
        std::nth_element(pairs_.begin(), pairs_.begin() + static_cast<ptrdiff_t>(slice_ - 1), pairs_.end());
        pairs_.resize(slice_);
        bound_ = *std::max_element(pairs_.begin(), pairs_.end());
        sliced_ = true;
    }
}

// The pairs (x, y) with x before y (or, with `same`, x at y too) in the
// window of this slice: each list is in rank order, so only the pairs in
// that window are looked at.
void PhrasePairs::between(const std::vector<uint32_t> &xs, const std::vector<uint32_t> &ys, bool same)
{
    for (auto x = std::lower_bound(xs.begin(), xs.end(), std::max(minRank_, hasAfter_ ? after_.first : 0));
         x != xs.end() && *x <= bound_.first; ++x) {
        uint64_t from = std::max<uint64_t>(minRank_, same ? *x : uint64_t(*x) + 1);
        if (hasAfter_ && *x == after_.first)
            from = std::max<uint64_t>(from, uint64_t(after_.second) + 1);
        for (auto y = std::lower_bound(ys.begin(), ys.end(), from); y != ys.end() && Pair(*x, *y) <= bound_; ++y)
            pairs_.emplace_back(*x, *y);
    }
}

const std::vector<PhrasePairs::Pair> &PhrasePairs::sorted()
{
    std::sort(pairs_.begin(), pairs_.end());
    if (sliced_ && pairs_.size() > slice_)
        pairs_.resize(slice_);
    return pairs_;
}

bool PhrasePairs::nextSlice()
{
    if (!sliced_ || pairs_.empty())
        return false;
    after_ = pairs_.back();
    hasAfter_ = true;
    bound_ = Pair{UINT32_MAX, UINT32_MAX};
    sliced_ = false;
    pairs_.clear();
    return true;
}

} // namespace quorvella
