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
#include <climits>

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

qint64 ListBoxView::rowHeight() const { return std::max(0, rowSize_.height()); }

int ListBoxView::shownWidth() const { return std::max(contentsSize().width(), viewport()->width()); }

QModelIndex ListBoxView::rowIndex(int row) const
{
    return model() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

QRect ListBoxView::itemRect(int row) const
{
    // Qt's list keeps an item's width and height in shorts.
    const int width = std::min(std::max(rowSize_.width(), viewport()->width()), SHRT_MAX);
    const int height = std::min(rowSize_.height(), SHRT_MAX);
    return QRect(0, static_cast<int>(row * rowHeight()), width, height);
}

QRect ListBoxView::cellRect(int row) const
{
    QRect rect = itemRect(row);
    rect.setWidth(std::max(rect.width(), shownWidth()));
    return rect;
}

std::pair<int, int> ListBoxView::rowsIn(const QRect &rect) const
{
    const std::pair<int, int> none{0, -1};
    QRect area = rect.normalized();
    if (placedRows_ <= 0 || !model())
        return none;
    // Right to left, Qt's list looks for rows in the contents seen in a
    // mirror, though it places them as from left to right.
    if (isRightToLeft())
        area.moveLeft(shownWidth() - area.left() - area.width());
    // The one column of rows runs from x = 0 on, without end.
    if (area.right() < 0 || area.left() == INT_MAX)
        return none;
    const qint64 height = rowHeight(), placed = placedRows_;
    if (placed * height < area.top())
        return none;
    // The row holding the top edge (the last one when all rows are at 0),
    // then every row that starts above the bottom edge.
    const qint64 first = area.top() < 0 ? 0 : height > 0 ? std::min(area.top() / height, placed - 1) : placed - 1;
    if (first * height > area.bottom())
        return none;
    qint64 last = height > 0 ? std::min(area.bottom() / height, placed - 1) : placed - 1;
    // Rows the model no longer has are skipped.
    const int available = modelColumn() < model()->columnCount(rootIndex()) ? model()->rowCount(rootIndex()) : 0;
    last = std::min<qint64>(last, available - 1);
    return {static_cast<int>(first), static_cast<int>(last)};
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
    return index.isValid() && index.row() < placedRows_ ? index.row() : -1;
}

QRect ListBoxView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex()
        || index.column() != modelColumn())
        return {};
    layOutIfPending();
    if (index.row() >= placedRows_)
        return {};
    return cellRect(index.row()).translated(-horizontalOffset(), -verticalOffset());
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
    const int value = placedRows_ > 0 ? std::clamp(bar->value(), 0, placedRows_) : 0;
    if (hint == EnsureVisible && rect.top() < area.top())
        hint = PositionAtTop;
    else if (hint == EnsureVisible && rect.bottom() > area.bottom())
        hint = PositionAtBottom;
    const int row = accessibleChild(index);
    if (hint == EnsureVisible || row < 0) {
        bar->setValue(value);
        return;
    }
    // Rows that fit above the row with it, counted as Qt's list counts them.
    const qint64 height = rowHeight(), room = area.height() - rect.height();
    const qint64 above = room < 0 ? 0 : height > 0 ? std::min<qint64>(row, room / height) : row;
    const int shown = static_cast<int>(above) + 1;
    switch (hint) {
    case PositionAtTop:
        bar->setValue(row);
        break;
    case PositionAtBottom:
        bar->setValue(row - shown + 1);
        break;
    case PositionAtCenter:
        bar->setValue(row - shown / 2);
        break;
    default:
        bar->setValue(value);
        break;
    }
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
        placedRows_ = model()->rowCount(rootIndex());
        if (placedRows_ > 0) {
            // Qt's list gives every row the size of its last one.
            const QModelIndex last = rowIndex(placedRows_ - 1);
            const QAbstractItemDelegate *delegate = itemDelegateForIndex(last);
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            rowSize_ = delegate ? delegate->sizeHint(option, last) : QSize();
            resizeContents(std::max(0, rowSize_.width()), static_cast<int>(placedRows_ * rowHeight()));
        }
    }
    QAbstractItemView::doItemsLayout();
    setState(before);
}

void ListBoxView::reset()
{
    placedRows_ = 0;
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
    if (placedRows_ <= 0)
        return;
    // The bars count whole rows; the contents move by pixels.
    if (dy != 0) {
        const int now = std::clamp(verticalScrollBar()->value(), 0, placedRows_);
        const int before = std::clamp(now + dy, 0, placedRows_);
        dy = static_cast<int>((before - now) * rowHeight());
    }
    QAbstractItemView::scrollContentsBy(dx, dy);
}

void ListBoxView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    placedRows_ = 0;
    QListView::rowsInserted(parent, start, end);
}

void ListBoxView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QListView::rowsAboutToBeRemoved(parent, start, end);
    placedRows_ = 0;
}

bool ListBoxView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        hover_ = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        hover_ = QPersistentModelIndex();
        break;
    default:
        break;
    }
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

int ListBoxView::verticalOffset() const
{
    const int value = verticalScrollBar()->value();
    if (placedRows_ <= 0)
        return value;
    return value > placedRows_ ? 0 : static_cast<int>(value * rowHeight());
}

QModelIndex ListBoxView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return rowIndex(0);
    const int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return row > 0 ? rowIndex(row - 1) : current;
    case MoveDown:
    case MoveNext:
        return row + 1 < model()->rowCount(rootIndex()) ? rowIndex(row + 1) : current;
    default:
        break;
    }

    // The other moves start from the current row as placed; from one not
    // placed yet, they go to the first row.
    layOutIfPending();
    const bool placed = current.parent() == rootIndex() && current.column() == modelColumn() && row < placedRows_;
    if (!placed || itemRect(row).isEmpty())
        return rowIndex(0);
    // A page less one row, in whole rows shown, as Qt's list moves by
    // rectangles; a list no taller than a row pages by one row.
    const qint64 height = rowHeight(), shown = viewport()->height();
    const int step = shown <= height ? 1 : static_cast<int>(shown / height) - 1;
    switch (cursorAction) {
    case MovePageUp:
        return rowIndex(std::max(row - step, 0));
    case MovePageDown:
        return rowIndex(std::min(row + step, placedRows_ - 1));
    case MoveHome:
        return rowIndex(0);
    case MoveEnd:
        return rowIndex(placedRows_ - 1);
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
            QRect first = itemRect(from.row()), last = itemRect(to.row());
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
        if (placedRows_ > 0) {
            const qint64 height = rowHeight(), viewportHeight = viewport()->height();
            const qint64 page = placedRows_ * height <= viewportHeight ? placedRows_ + 1
                : height > 0                                           ? viewportHeight / height
                                                                       : 0;
            down->setSingleStep(1);
            down->setPageStep(static_cast<int>(page));
            down->setRange(0, static_cast<int>(placedRows_ - page));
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
