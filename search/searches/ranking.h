// The ranking of results by how common their words are: a result's cost, and the best few of many kept as they come.
#pragma once

#include "commonness.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvella {

// What each word of a phrase adds to its cost beside its rarity (5 points):
// of phrases of equally common words, the one of fewer words comes first,
// while three everyday words still come before two rare ones.
constexpr uint32_t kCostPerWord = 500;

// A phrase's cost: its words' rarities and kCostPerWord for each.
constexpr uint64_t phraseCost(uint64_t raritySum, size_t words) { return raritySum + uint64_t(words) * kCostPerWord; }

// Keeps the `n` best of the items offered: the least cost first, and of
// equal costs the one offered first, so the order never depends on anything
// but the order offered. Memory is bounded by n however many are offered.
template <typename Item> class BestOf
{
public:
    explicit BestOf(uint64_t n) : n_(n) { }

    // Whether an item of this cost would be kept now; an item is built only then.
    bool wouldKeep(uint64_t cost) const { return heap_.size() < n_ || (!heap_.empty() && cost < heap_.front().cost); }
    void offer(uint64_t cost, Item item)
    {
        if (!wouldKeep(cost))
            return;
        if (heap_.size() == n_) {
            std::pop_heap(heap_.begin(), heap_.end(), better);
            heap_.pop_back();
        }
        heap_.push_back({cost, order_++, std::move(item)});
        std::push_heap(heap_.begin(), heap_.end(), better);
    }
    size_t size() const { return heap_.size(); }
    // The items kept, best first.
    std::vector<Item> take()
    {
        std::sort_heap(heap_.begin(), heap_.end(), better);
        std::vector<Item> items;
        items.reserve(heap_.size());
        for (Entry &e : heap_)
            items.push_back(std::move(e.item));
        heap_.clear();
        return items;
    }

private:
    struct Entry
    {
        uint64_t cost;
        uint64_t order;
        Item item;
    };
    // Ordered best first, the heap's top is the worst item kept: the first to go.
    static bool better(const Entry &a, const Entry &b) { return a.cost != b.cost ? a.cost < b.cost : a.order < b.order; }

    uint64_t n_;
    uint64_t order_ = 0;
    std::vector<Entry> heap_;
};

} // namespace quorvella
