// The list control of the main window: Qt's list view, with its scroll range
// worked out from the row height instead of from every row's position.
#pragma once

#include <QListView>

// Rows of one height, one column, none hidden, laid out in steps between the
// window's events. Qt's own list recomputes its per-row scroll range by
// copying the position of every row each time its geometry is updated (at
// the end of every layout, at every resize): with millions of rows that alone
// holds the window for tens of milliseconds. Here the same range comes from
// the row height and the number of rows laid out so far.
class ListBoxView : public QListView
{
    Q_OBJECT

public:
    explicit ListBoxView(QWidget *parent = nullptr);

    // Rows placed per step of the layout, between the window's events.
    static constexpr int kRowsPerLayoutStep = 20000;

protected:
    void updateGeometries() override;

private:
    // The scroll range as Qt's list computes it; false where the shortcut's
    // conditions do not hold and Qt's own computation is used.
    bool updateScrollRangeFromRowHeight();
};
