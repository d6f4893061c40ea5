#include "collation.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace quorvella {

TextCollator::TextCollator()
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // Qt's sort keys for the C locale ignore the case setting, so there the
    // comparison itself is used (it is a cheap code-point compare anyway).
    useSortKeys_ = collator_.locale().language() != QLocale::C;
}

QStringList TextCollator::sortedUnique(const QStringList &texts) const
{
    std::vector<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps equal texts in their first-seen order, so the first
    // of each run of equals is the one a sorted insert would have kept.
    std::vector<bool> sameAsPrevious(order.size(), false);
    if (useSortKeys_) {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString &t : texts)
            keys.push_back(collator_.sortKey(t));
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
        for (size_t i = 1; i < order.size(); ++i)
            sameAsPrevious[i] = keys[order[i - 1]].compare(keys[order[i]]) == 0;
    } else {
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return compare(texts[a], texts[b]) < 0; });
        for (size_t i = 1; i < order.size(); ++i)
            sameAsPrevious[i] = compare(texts[order[i - 1]], texts[order[i]]) == 0;
    }
    QStringList result;
    result.reserve(texts.size());
    for (size_t i = 0; i < order.size(); ++i) {
        if (!sameAsPrevious[i])
            result.push_back(texts[order[i]]);
    }
    return result;
}

} // namespace quorvella
