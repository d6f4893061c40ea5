#include "listmodel.h"

#include <algorithm>

ListBoxModel::ListBoxModel(const quorvella::TextCollator &collator, QObject *parent)
    : QAbstractListModel(parent), collator_(collator)
{
}

int ListBoxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ListBoxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= lines_.size())
        return {};
    if (role == Qt::DisplayRole)
        return lines_[index.row()];
    return {};
}

void ListBoxModel::addLine(const QString &line)
{
    qsizetype at = lines_.size();
    if (sorted_) {
        at = std::upper_bound(lines_.begin(), lines_.end(), line,
                              [this](const QString &a, const QString &b) { return collator_.lessThan(a, b); })
             - lines_.begin();
    }
    beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at));
    lines_.insert(at, line);
    endInsertRows();
}

void ListBoxModel::clear()
{
    beginResetModel();
    lines_.clear();
    endResetModel();
}

void ListBoxModel::setSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    sorted_ = sorted;
    if (sorted_) {
        beginResetModel();
        sortLines();
        endResetModel();
    }
}

void ListBoxModel::setLines(const QStringList &lines)
{
    beginResetModel();
    lines_ = lines;
    if (sorted_)
        sortLines();
    endResetModel();
}

void ListBoxModel::sortLines()
{
    auto less = [this](const QString &a, const QString &b) { return collator_.lessThan(a, b); };
    // Search results arrive in order already; checking is cheaper than sorting.
    if (!std::is_sorted(lines_.begin(), lines_.end(), less))
        std::stable_sort(lines_.begin(), lines_.end(), less);
}
