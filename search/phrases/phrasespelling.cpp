// A phrase spelled out: its words' ranks turned into the words, with the --with words in their places.
#include "phrasespelling.h"

#include <algorithm>

namespace quorvella {

PhraseSpelling::PhraseSpelling(SortedWords words, const std::vector<Text> &with, const TextCollator &collator)
    : words_(std::move(words))
{
    for (const Text &w : with) {
        std::string utf8;
        for (char32_t c : w)
            appendUtf8(c, utf8);
        const QString text = wordText(utf8);
        size_t lo = 0, hi = words_.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (collator.lessThan(wordText(words_[mid]), text))
                lo = mid + 1;
            else
                hi = mid;
        }
        with_.emplace_back(std::move(utf8), static_cast<uint32_t>(lo));
    }
    std::stable_sort(with_.begin(), with_.end(), [&](const auto &a, const auto &b) {
        return collator.lessThan(wordText(a.first), wordText(b.first));
    });
}

} // namespace quorvella
