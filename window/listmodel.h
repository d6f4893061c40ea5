// The lines of the main window's list: the information text, or a search's results turned into text as shown.
#pragma once

#include "collation.h"
#include "matches.h"

#include <QAbstractListModel>
#include <QStringList>

// The lines of the main window's list: either lines added one by one (the
// information text) or a search's results, kept as found and turned into text
// only for the rows asked for. In sorted mode lines stay in the order of the
// search's own collation, so the list and the results always agree.
class ListBoxModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ListBoxModel(const quorvella::TextCollator &collator, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    QString line(int row) const;
    // Every line, each followed by `end`.
    QString joined(QStringView end) const;
    QStringList lines() const;
    bool isSorted() const { return sorted_; }

    void addLine(const QString &line);
    void clear();
    void setSorted(bool sorted);
    void setResults(quorvella::SortedWords results);

private:
    void sortLines();
    void takeResultsIntoLines();
    // Empties results_, its memory freed on another thread.
    void releaseResults();

    const quorvella::TextCollator &collator_;
    QStringList lines_;
    // When not empty, these are the rows and lines_ is empty.
    quorvella::SortedWords results_;
    bool sorted_ = false;
};
