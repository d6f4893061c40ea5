// A phrase spelled out: its words' ranks turned into the words, with the --with words in their places.
#pragma once

#include "collation.h"
#include "matches.h"
#include "text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvella {

class PhraseSpelling
{
public:
    // `words`: the list's words in the collator's order; `with`: the words
    // every phrase holds, whether or not the list has them.
    PhraseSpelling(SortedWords words, const std::vector<Text> &with, const TextCollator &collator);

    const SortedWords &words() const { return words_; }
    size_t withCount() const { return with_.size(); }
    // The words of ranks `ranks[0..n)`, in order, with each --with word before
    // the list words that come after it, to `out`. The views stay valid while
    // this lives.
    // Inline: it runs once a phrase.
    void spell(const uint32_t *ranks, size_t n, std::vector<std::string_view> &out) const
    {
        out.clear();
        size_t w = 0;
        for (size_t i = 0; i < n; ++i) {
            while (w < with_.size() && with_[w].second <= ranks[i])
                out.push_back(with_[w++].first);
            out.push_back(words_[ranks[i]]);
        }
        while (w < with_.size())
            out.push_back(with_[w++].first);
    }

private:
    SortedWords words_;
    // The --with words in the collator's order, each with the number of list words before it.
    std::vector<std::pair<std::string, uint32_t>> with_;
};

} // namespace quorvella
