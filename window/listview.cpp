// The list control of the main window, with its scroll range worked out from the row height.
#include "listview.h"

#include <QAbstractItemDelegate>
#include <QScrollBar>
#include <QStyleOptionViewItem>

ListBoxView::ListBoxView(QWidget *parent) : QListView(parent)
{
    // Placing millions of rows in one pass would hold the window; in steps the
    // first rows show at once and the window answers between steps.
    setLayoutMode(QListView::Batched);
    setBatchSize(kRowsPerLayoutStep);
}

void ListBoxView::updateGeometries()
{
    if (!updateScrollRangeFromRowHeight()) {
        QListView::updateGeometries();
        return;
    }
    QAbstractItemView::updateGeometries();
    // Without a horizontal scroll bar the rows are as wide as the list, as Qt's list makes them.
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
        resizeContents(viewport()->width(), contentsSize().height());
        horizontalScrollBar()->setRange(0, 0);
    }
}

bool ListBoxView::updateScrollRangeFromRowHeight()
{
    if (!model() || !uniformItemSizes() || verticalScrollMode() != ScrollPerItem || viewMode() != ListMode
        || flow() != TopToBottom || isWrapping() || spacing() != 0 || gridSize().isValid() || geometry().isEmpty())
        return false;
    const int rows = model()->rowCount(rootIndex());
    if (rows <= 0 || model()->columnCount(rootIndex()) <= 0)
        return false;
    // Qt's list gives every row the size of its last one.
    const QModelIndex last = model()->index(rows - 1, modelColumn(), rootIndex());
    const QAbstractItemDelegate *delegate = itemDelegateForIndex(last);
    if (!delegate)
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const qint64 rowHeight = delegate->sizeHint(option, last).height();
    // Rows placed so far fill the contents' height exactly.
    const qint64 height = contentsSize().height();
    if (rowHeight <= 0 || height % rowHeight != 0 || height / rowHeight > rows)
        return false;
    const int placed = static_cast<int>(height / rowHeight);

    // Qt's list keeps one scroll position per row placed, and one more for
    // the end once every row is placed; a page is as many whole rows as
    // the list shows, or all of them when they fit.
    const int positions = placed == rows ? rows + 1 : placed;
    const int steps = positions - 1;
    QScrollBar *bar = verticalScrollBar();
    if (steps <= 0) {
        bar->setRange(0, 0);
        return true;
    }
    const int viewportHeight = viewport()->height();
    const int page = height <= viewportHeight ? positions : static_cast<int>(viewportHeight / rowHeight);
    bar->setSingleStep(1);
    bar->setPageStep(page);
    bar->setRange(0, steps - page);
    return true;
}
