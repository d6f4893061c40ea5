#pragma once

#include <QCollator>
#include <QStringList>

namespace quorvella {

// The order of results: case-insensitive collation of the default locale. The
// window's sorted list uses the same object so both agree on order and repeats.
class TextCollator
{
public:
    TextCollator();

    int compare(const QString &a, const QString &b) const { return collator_.compare(a, b); }
    bool lessThan(const QString &a, const QString &b) const { return compare(a, b) < 0; }

    // Sorted ascending, each text once: of texts that compare equal the earliest stays.
    QStringList sortedUnique(const QStringList &texts) const;

private:
    QCollator collator_;
    bool useSortKeys_;
};

} // namespace quorvella
