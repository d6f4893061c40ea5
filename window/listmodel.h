#pragma once

#include "collation.h"

#include <QAbstractListModel>
#include <QStringList>

// The lines of the main window's list. In sorted mode lines stay in the order
// of the search's own collation, so the list and the results always agree.
class ListBoxModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ListBoxModel(const quorvella::TextCollator &collator, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QStringList &lines() const { return lines_; }
    bool isSorted() const { return sorted_; }

    void addLine(const QString &line);
    void clear();
    void setSorted(bool sorted);
    void setLines(const QStringList &lines);

private:
    void sortLines();

    const quorvella::TextCollator &collator_;
    QStringList lines_;
    bool sorted_ = false;
};
