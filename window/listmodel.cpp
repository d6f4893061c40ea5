// The lines of the main window's list: the information text, or a search's results turned into text as shown.
#include "listmodel.h"

#include "workers.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

ListBoxModel::ListBoxModel(const quorvella::TextCollator &collator, QObject *parent)
    : QAbstractListModel(parent), collator_(collator)
{
}

int ListBoxModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    if (!results_.empty())
        return static_cast<int>(std::min<size_t>(results_.size(), INT_MAX));
    return static_cast<int>(lines_.size());
}

QVariant ListBoxModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    return line(index.row());
}

QString ListBoxModel::line(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    if (!results_.empty())
        return quorvella::wordText(results_[static_cast<size_t>(row)]);
    return lines_.at(row);
}

QString ListBoxModel::joined(QStringView end) const
{
    if (results_.empty()) {
        QString all;
        for (const QString &l : lines_) {
            all += l;
            all += end;
        }
        return all;
    }
    // Built as UTF-8 first: one conversion instead of one string per row.
    const std::string endBytes = end.toUtf8().toStdString();
    size_t bytes = 0;
    for (size_t i = 0; i < results_.size(); ++i)
        bytes += results_[i].size() + endBytes.size();
    std::string all;
    all.reserve(bytes);
    for (size_t i = 0; i < results_.size(); ++i) {
        all += results_[i];
        all += endBytes;
    }
    return quorvella::wordText(all);
}

QStringList ListBoxModel::lines() const
{
    if (results_.empty())
        return lines_;
    return quorvella::toQStringList(results_);
}

void ListBoxModel::addLine(const QString &line)
{
    takeResultsIntoLines();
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
    releaseResults();
    endResetModel();
}

void ListBoxModel::setSorted(bool sorted)
{
    if (sorted == sorted_)
        return;
    sorted_ = sorted;
    // Results are in this order already.
    if (sorted_ && results_.empty()) {
        beginResetModel();
        sortLines();
        endResetModel();
    }
}

void ListBoxModel::setResults(quorvella::SortedWords results)
{
    beginResetModel();
    lines_.clear();
    releaseResults();
    results_ = std::move(results);
    endResetModel();
}

bool ListBoxModel::take(std::span<const std::string_view> words)
{
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            line += ' ';
        line += words[i];
    }
    addLine(quorvella::wordText(line));
    return true;
}

bool ListBoxModel::takeSorted(quorvella::SortedWords words)
{
    // The search may have last let the window handle its events several
    // milliseconds ago; it does so once more before the list takes the rows
    // (it places them all on its next turn, at a cost that does not grow
    // with their number).
    carryOn();
    setResults(std::move(words));
    return true;
}

bool ListBoxModel::carryOn()
{
    QCoreApplication::processEvents();
    return true;
}

void ListBoxModel::sortLines()
{
    auto less = [this](const QString &a, const QString &b) { return collator_.lessThan(a, b); };
    if (!std::is_sorted(lines_.begin(), lines_.end(), less))
        std::stable_sort(lines_.begin(), lines_.end(), less);
}

void ListBoxModel::takeResultsIntoLines()
{
    // Single lines are only ever added to short lists; a list of results
    // becomes plain lines first.
    if (results_.empty())
        return;
    lines_ = quorvella::toQStringList(results_);
    releaseResults();
}

void ListBoxModel::releaseResults()
{
    if (results_.empty())
        return;
    // Giving millions of results' memory back to the system takes tens of
    // milliseconds; another thread does it while the window goes on.
    auto old = std::make_shared<quorvella::SortedWords>(std::move(results_));
    results_ = {};
    quorvella::startAside([old = std::move(old)]() mutable { old.reset(); });
}
