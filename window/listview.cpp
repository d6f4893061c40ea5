// The list control of the main window: Qt's list view, its rows placed by arithmetic on one row height.
#include "listview.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace {

// The first index of `selection`, in the order Qt lists a selection's
// indexes, without listing them all: a selection of every row has millions.
QModelIndex firstIndex(const QItemSelection &selection)
{
    for (const QItemSelectionRange &range : selection) {
        if (range.isValid())
            return range.topLeft();
    }
    return {};
}

} // namespace

ListBoxView::ListBoxView(QWidget *parent) : QListView(parent)
{
    // The rest of what the rows' placement needs is QListView's default.
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(ScrollPerItem);
    setSelectionMode(ExtendedSelection);
}

void ListBoxView::layOutIfPending() const { const_cast<ListBoxView *>(this)->executeDelayedItemsLayout(); }

int ListBoxView::shownWidth() const { return std::max(contentsSize().width(), viewport()->width()); }

QModelIndex ListBoxView::rowIndex(int row) const
{
    return model() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

std::pair<int, int> ListBoxView::rowsIn(const QRect &rect) const
{
    if (!model())
        return {0, -1};
    QRect area = rect.normalized();
    // Right to left, Qt's list looks for rows in the contents seen in a
    // mirror, though it places them as from left to right.
    if (isRightToLeft())
        area.moveLeft(shownWidth() - area.left() - area.width());
    // Rows the model no longer has are skipped.
    const int available = modelColumn() < model()->columnCount(rootIndex()) ? model()->rowCount(rootIndex()) : 0;
    return rows_.rowsIn(area, available);
}

QModelIndex ListBoxView::lastRowAt(const QPoint &point) const
{
    const auto [first, last] = rowsIn(QRect(point, QSize(1, 1)));
    return first <= last ? rowIndex(last) : QModelIndex();
}

QItemSelection ListBoxView::selectionIn(const QRect &area) const
{
    QItemSelection selection;
    const auto [first, last] = rowsIn(area);
    if (first <= last)
        selection.select(rowIndex(first), rowIndex(last));
    return selection;
}

int ListBoxView::accessibleChild(const QModelIndex &index) const
{
    layOutIfPending();
    return index.isValid() && index.row() < rows_.placed() ? index.row() : -1;
}

QRect ListBoxView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()
        || index.column() != modelColumn())
        return {};
    layOutIfPending();
    if (index.row() >= rows_.placed())
        return {};
    // As wide as the list at least, as Qt's list shows rows.
    QRect rect = rows_.rowRect(index.row(), viewport()->width());
    rect.setWidth(std::max(rect.width(), shownWidth()));
    return rect.translated(-horizontalOffset(), -verticalOffset());
}

void ListBoxView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (index.parent() != rootIndex() || index.column() != modelColumn())
        return;
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    // Scrolled by whole rows: the bar's value is the top row.
    QScrollBar *bar = verticalScrollBar();
    const int value = rows_.placed() > 0 ? std::clamp(bar->value(), 0, rows_.placed()) : 0;
    if (hint == EnsureVisible && rect.top() < area.top())
        hint = PositionAtTop;
    else if (hint == EnsureVisible && rect.bottom() > area.bottom())
        hint = PositionAtBottom;
    const int row = accessibleChild(index);
    if (hint == EnsureVisible || row < 0) {
        bar->setValue(value);
        return;
    }
    const int above = rows_.rowsAbove(row, area.height() - rect.height());
    bar->setValue(hint == PositionAtTop ? row : hint == PositionAtBottom ? row - above : row - (above + 1) / 2);
}

QModelIndex ListBoxView::indexAt(const QPoint &point) const
{
    layOutIfPending();
    const QModelIndex index = lastRowAt(point + QPoint(horizontalOffset(), verticalOffset()));
    if (index.isValid() && visualRect(index).contains(point))
        return index;
    return {};
}

void ListBoxView::doItemsLayout()
{
    // Scroll bars shown meanwhile resize the list: that must not lay it out again.
    const State before = state();
    setState(ExpandingState);
    if (model() && model()->columnCount(rootIndex()) > 0) {
        // The viewport at its size first, as Qt's list makes sure of.
        setViewportMargins(viewportMargins());
        const int count = model()->rowCount(rootIndex());
        if (count > 0) {
            // Qt's list gives every row the size of its last one.
            const QModelIndex last = rowIndex(count - 1);
            const QAbstractItemDelegate *delegate = itemDelegateForIndex(last);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            rows_.place(count, delegate ? delegate->sizeHint(option, last) : QSize());
            resizeContents(rows_.rowWidth(), rows_.height());
        } else {
            rows_.clear();
        }
    }
    QAbstractItemView::doItemsLayout();
    setState(before);
}

void ListBoxView::reset()
{
    rows_.clear();
    QListView::reset();
}

void ListBoxView::selectAll()
{
    // Qt's list walks every row to leave out hidden ones; none are hidden here.
    QItemSelectionModel *selections = selectionModel();
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int columns = model() ? model()->columnCount(rootIndex()) : 0;
    if (!selections || rows <= 0 || columns <= 0)
        return;
    const QItemSelection all(model()->index(0, 0, rootIndex()), model()->index(rows - 1, columns - 1, rootIndex()));
    selections->select(all, QItemSelectionModel::ClearAndSelect);
}

void ListBoxView::scrollContentsBy(int dx, int dy)
{
    // Qt's list only stops its pending scroll to a clicked row here, having
    // no row positions to scroll by.
    QListView::scrollContentsBy(0, 0);
    if (rows_.placed() <= 0)
        return;
    // The bars count whole rows; the contents move by pixels.
    QAbstractItemView::scrollContentsBy(dx, dy != 0 ? rows_.pixelsMoved(verticalScrollBar()->value(), dy) : 0);
}

void ListBoxView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    rows_.clear();
    QListView::rowsInserted(parent, start, end);
}

void ListBoxView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QListView::rowsAboutToBeRemoved(parent, start, end);
    rows_.clear();
}

bool ListBoxView::viewportEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::HoverMove || type == QEvent::HoverEnter)
        hover_ = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
    else if (type == QEvent::HoverLeave || type == QEvent::Leave)
        hover_ = QPersistentModelIndex();
    return QListView::viewportEvent(event);
}

void ListBoxView::mouseMoveEvent(QMouseEvent *event)
{
    const State now = state();
    const bool follows = isVisible() && now != ExpandingState && now != CollapsingState && now != DraggingState;
    QListView::mouseMoveEvent(event);
    if (follows)
        hover_ = indexAt(event->position().toPoint());
}

void ListBoxView::paintEvent(QPaintEvent *event)
{
    if (!itemDelegate())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());

    // The rows placed so far: a pending layout waits, as in Qt's list.
    const auto [first, last] = rowsIn(event->rect().translated(horizontalOffset(), verticalOffset()));
    const QModelIndex current = currentIndex();
    const QItemSelectionModel *selections = selectionModel();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State state = option.state;
    const State viewState = this->state();
    // Every row is enabled: its colours are the list's own unless the list is disabled.
    if (state & QStyle::State_Enabled)
        option.palette.setCurrentColorGroup(QPalette::Normal);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        option.rect.setWidth(std::min(shownWidth(), option.rect.width()));
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (focus && index == current) {
            option.state |= QStyle::State_HasFocus;
            if (viewState == EditingState)
                option.state |= QStyle::State_Editing;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hover_);
        if (alternatingRowColors()) {
            // Rows are painted in a run, so odd rows are the alternate ones.
            option.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);
            const QStyle::State selected = option.state;
            option.state &= ~QStyle::State_Selected;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            option.state = selected;
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

int ListBoxView::horizontalOffset() const
{
    const QScrollBar *bar = horizontalScrollBar();
    return isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
}

int ListBoxView::verticalOffset() const { return rows_.top(verticalScrollBar()->value()); }

QModelIndex ListBoxView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return rowIndex(0);
    const int row = current.row();
    if (cursorAction == MoveUp || cursorAction == MovePrevious)
        return row > 0 ? rowIndex(row - 1) : current;
    if (cursorAction == MoveDown || cursorAction == MoveNext)
        return row + 1 < model()->rowCount(rootIndex()) ? rowIndex(row + 1) : current;

    // The other moves start from the current row as placed; from one not
    // placed yet, they go to the first row.
    layOutIfPending();
    const bool placed = current.parent() == rootIndex() && current.column() == modelColumn() && row < rows_.placed();
    if (!placed || rows_.rowRect(row, viewport()->width()).isEmpty())
        return rowIndex(0);
    const int step = rows_.pageStep(viewport()->height());
    switch (cursorAction) {
    case MovePageUp:
        return rowIndex(std::max(row - step, 0));
    case MovePageDown:
        return rowIndex(std::min(row + step, rows_.placed() - 1));
    case MoveHome:
        return rowIndex(0);
    case MoveEnd:
        return rowIndex(rows_.placed() - 1);
    default:
        // Left and right: the one column has no row beside this one.
        return current;
    }
}

void ListBoxView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    QItemSelectionModel *selections = selectionModel();
    if (!selections || !model())
        return;
    layOutIfPending();
    const QPoint offset(horizontalOffset(), verticalOffset());
    QItemSelection selection;
    if (rect.width() == 1 && rect.height() == 1) {
        // A click: the row under it.
        const QModelIndex row = lastRowAt(rect.topLeft() + offset);
        if (row.isValid())
            selection.select(row, row);
    } else if (state() == DragSelectingState) {
        selection = selectionIn(rect.translated(offset));
    } else {
        // From the row at one corner to the row at the other, both ends
        // included, in the three parts Qt's list selects them in.
        const QModelIndex from = lastRowAt(rect.topLeft() + offset);
        const QModelIndex to = lastRowAt(rect.bottomRight() + offset);
        if (from.isValid() && to.isValid()) {
            QRect first = rows_.rowRect(from.row(), viewport()->width());
            QRect last = rows_.rowRect(to.row(), viewport()->width());
            if (first.bottom() < last.top())
                first.setBottom(last.top() - 1);
            else
                last.setBottom(first.top() - 1);
            selection.merge(selectionIn(first), QItemSelectionModel::Select);
            selection.merge(selectionIn(QRect()), QItemSelectionModel::Select);
            selection.merge(selectionIn(last), QItemSelectionModel::Select);
        }
    }
    selections->select(selection, command);
}

QRegion ListBoxView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || range.topLeft().parent() != rootIndex())
            continue;
        // A range is one block of rows: from its top row's corner to its bottom row's.
        const QRect rect(visualRect(rowIndex(range.top())).topLeft(),
                         visualRect(rowIndex(range.bottom())).bottomRight());
        if (area.intersects(rect))
            region += rect;
    }
    return region;
}

void ListBoxView::updateGeometries()
{
    QScrollBar *across = horizontalScrollBar(), *down = verticalScrollBar();
    if (geometry().isEmpty() || !model() || model()->rowCount(rootIndex()) <= 0
        || model()->columnCount(rootIndex()) <= 0) {
        across->setRange(0, 0);
        down->setRange(0, 0);
    } else {
        across->setPageStep(viewport()->width());
        // One step per row placed, a page of as many whole rows as the list
        // shows, or of all rows and the end when they fit.
        if (rows_.placed() > 0) {
            const int page = rows_.scrollPage(viewport()->height());
            down->setSingleStep(1);
            down->setPageStep(page);
            down->setRange(0, rows_.placed() - page);
        } else {
            down->setRange(0, 0);
        }
    }
    QAbstractItemView::updateGeometries();
    // Without a horizontal bar the rows are as wide as the list, as Qt's list
    // makes them once the viewport has its size.
    setViewportMargins(viewportMargins());
    resizeContents(viewport()->width(), contentsSize().height());
    across->setRange(0, 0);
}

void ListBoxView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
#if QT_CONFIG(accessibility)
    // Screen readers hear of the first row selected and the first deselected.
    if (QAccessible::isActive()) {
        for (const auto &[rows, type] :
             {std::pair(&selected, QAccessible::SelectionAdd), std::pair(&deselected, QAccessible::SelectionRemove)}) {
            const QModelIndex first = firstIndex(*rows);
            if (first.isValid()) {
                QAccessibleEvent event(this, type);
                event.setChild(accessibleChild(first));
                QAccessible::updateAccessibility(&event);
            }
        }
    }
#endif
    QAbstractItemView::selectionChanged(selected, deselected);
}

void ListBoxView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(accessibleChild(current));
        QAccessible::updateAccessibility(&event);
    }
#endif
    QAbstractItemView::currentChanged(current, previous);
}
