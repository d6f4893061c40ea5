// The list control of the main window: Qt's list view, its rows placed by arithmetic on one row height.
#pragma once

#include "rowcolumn.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <utility>

// Qt's list keeps the position of every row, and works it out on the
// window's thread whenever the rows change: with millions of rows that is
// tens of megabytes written, and copied again as the layout ends, while the
// window waits. This list is always set out one way (one column top to
// bottom, rows of one height, no wrapping, spacing or grid, scrolled by whole
// rows, no horizontal scroll bar, nothing dragged, every row enabled and
// shown), left to right or right to left, and places its rows by arithmetic
// (RowColumn). Every answer is the one Qt's own list gives for the same rows:
// scroll range and steps, row rectangles, hits, key moves, selections,
// painting, and the events screen readers follow.
//
// It derives from QListView rather than QAbstractItemView so that screen
// readers get Qt's accessible table for it (rows as list items, with their
// focus and selection), which Qt gives list views alone. The constructor makes
// the settings above; their setters are closed off here, as the arithmetic
// holds for those settings only. QListView's rectForIndex, which is not
// virtual, has no positions to report.
class ListBoxView : public QListView
{
    Q_OBJECT

public:
    explicit ListBoxView(QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;
    void reset() override;
    void selectAll() override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    bool viewportEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    // The settings the rows' placement depends on, made once by the constructor.
    using QListView::setDragDropMode, QListView::setDragEnabled, QListView::setFlow, QListView::setGridSize,
        QListView::setHorizontalScrollBarPolicy, QListView::setItemAlignment, QListView::setMovement,
        QListView::setRootIndex, QListView::setRowHidden, QListView::setSelectionMode,
        QListView::setSelectionRectVisible, QListView::setSpacing, QListView::setUniformItemSizes,
        QListView::setVerticalScrollMode, QListView::setViewMode, QListView::setWordWrap, QListView::setWrapping;

    // A pending layout is done first, as Qt's list does before it answers.
    void layOutIfPending() const;
    // How wide the contents are shown: the list's width at least.
    int shownWidth() const;
    QModelIndex rowIndex(int row) const;
    // The first and last row found in `area` (contents coordinates), as Qt's
    // list finds them; first > last when there is none.
    std::pair<int, int> rowsIn(const QRect &area) const;
    // The last row found at `point` in the contents, or an invalid index.
    QModelIndex lastRowAt(const QPoint &point) const;
    // The rows of `area` as one selection range, as Qt's list selects them.
    QItemSelection selectionIn(const QRect &area) const;
    // The child number screen readers are given for `index`.
    int accessibleChild(const QModelIndex &index) const;

    // The rows placed by the last layout; none until the next one after the
    // rows change, as with Qt's list.
    RowColumn rows_;
    // The row under the mouse, followed as Qt's view follows it (its own is
    // private), to paint it as hovered.
    QPersistentModelIndex hover_;
};
