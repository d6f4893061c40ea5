// The lines of the main window's list: the information text, or a search's results turned into text as shown.
#pragma once

#include "collation.h"
#include "matches.h"
#include "resultsink.h"

#include <QAbstractListModel>
#include <QStringList>
#include <functional>

// The lines of the main window's list: either lines added one by one (the
// information text) or a search's results, kept as found and turned into text
// only for the rows asked for. In sorted mode lines stay in the order of the
// search's own collation, so the list and the results always agree.
// It is the sink of the window's searches.
class ListBoxModel : public QAbstractListModel, public quorvella::ResultSink
{
    Q_OBJECT

public:
    // `collator` is the list's order, kept as its own.
    explicit ListBoxModel(const quorvella::TextCollator &collator, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    QString line(int row) const;
    // Every line, each followed by `end`.
    QString joined(QStringView end) const;
    QStringList lines() const;
    bool isSorted() const { return sorted_; }
    // The order of the sorted list, which the window's searches sort their results by.
    const quorvella::TextCollator &collator() const { return collator_; }

    void addLine(const QString &line);
    void clear();
    void setSorted(bool sorted);
    void setResults(quorvella::SortedWords results);

    // As a search's sink: a result is a line, a sorted list becomes the
    // rows. While the search works the window handles its events; a stream
    // being waited for is left once `leave` says so.
    bool take(std::span<const std::string_view> words) override;
    bool takeSorted(quorvella::SortedWords words) override;
    bool carryOn() override;
    bool leaveStream() const override { return leaveStream_ && leaveStream_(); }
    void setStreamLeave(std::function<bool()> leave) { leaveStream_ = std::move(leave); }

private:
    void sortLines();
    void takeResultsIntoLines();
    // Empties results_, its memory freed on another thread.
    void releaseResults();

    const quorvella::TextCollator collator_;
    QStringList lines_;
    // When not empty, these are the rows and lines_ is empty.
    quorvella::SortedWords results_;
    bool sorted_ = false;
    std::function<bool()> leaveStream_;
};
