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

// The first index of `selection` that can be selected, in the order Qt
// lists a selection's indexes (ranges in turn, each row by row), without
// listing them all: a selection of every row has millions.
QModelIndex firstSelectable(const QItemSelection &selection)
{
    for (const QItemSelectionRange &range : selection) {
        if (!range.isValid() || !range.model())
            continue;
        const QModelIndex topLeft = range.topLeft();
        for (int row = topLeft.row(); row <= range.bottom(); ++row) {
            const QModelIndex leader = topLeft.sibling(row, topLeft.column());
            for (int column = topLeft.column(); column <= range.right(); ++column) {
                const QModelIndex index = leader.sibling(row, column);
                const Qt::ItemFlags flags = range.model()->flags(index);
                if ((flags & Qt::ItemIsSelectable) && (flags & Qt::ItemIsEnabled))
                    return index;
            }
        }
    }
    return {};
}

} // namespace

ListBoxView::ListBoxView(QWidget *parent) : QListView(parent) { }

bool ListBoxView::placesRowsByHeight() const
{
    return viewMode() == ListMode && flow() == TopToBottom && !isWrapping() && movement() == Static
        && uniformItemSizes() && verticalScrollMode() == ScrollPerItem
        && horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff && spacing() == 0 && !gridSize().isValid()
        && !isRightToLeft() && !wordWrap() && !isSelectionRectVisible() && itemAlignment() == Qt::Alignment()
        && dragDropMode() == NoDragDrop;
}

void ListBoxView::layOutIfPending() const { const_cast<ListBoxView *>(this)->executeDelayedItemsLayout(); }

qint64 ListBoxView::rowHeight() const { return std::max(0, rowSize_.height()); }

QModelIndex ListBoxView::rowIndex(int row) const
{
    return model() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
}

bool ListBoxView::isRowEnabled(int row) const { return model()->flags(rowIndex(row)) & Qt::ItemIsEnabled; }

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
    rect.setWidth(std::max(rect.width(), std::max(contentsSize().width(), viewport()->width())));
    return rect;
}

std::pair<int, int> ListBoxView::rowsIn(const QRect &rect) const
{
    const std::pair<int, int> none{0, -1};
    const QRect area = rect.normalized();
    if (placedRows_ <= 0 || !model())
        return none;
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
    if (!placesRowsByHeight())
        return QListView::visualRect(index);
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
    if (!placesRowsByHeight()) {
        QListView::scrollTo(index, hint);
        return;
    }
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
    if (!placesRowsByHeight())
        return QListView::indexAt(point);
    layOutIfPending();
    const QModelIndex index = lastRowAt(point + QPoint(horizontalOffset(), verticalOffset()));
    if (index.isValid() && visualRect(index).contains(point))
        return index;
    return {};
}

void ListBoxView::doItemsLayout()
{
    if (!placesRowsByHeight()) {
        QListView::doItemsLayout();
        return;
    }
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

void ListBoxView::setRootIndex(const QModelIndex &index)
{
    QListView::setRootIndex(index);
    placedRows_ = 0;
}

void ListBoxView::selectAll()
{
    QItemSelectionModel *selections = selectionModel();
    if (!placesRowsByHeight() || !selections || !model()) {
        QListView::selectAll();
        return;
    }
    // Qt's list walks every row to leave out hidden ones; none are hidden here.
    QItemSelectionModel::SelectionFlags command;
    switch (selectionMode()) {
    case MultiSelection:
    case ExtendedSelection:
        command = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == SelectRows)
            command |= QItemSelectionModel::Rows;
        else if (selectionBehavior() == SelectColumns)
            command |= QItemSelectionModel::Columns;
        break;
    case NoSelection:
    case ContiguousSelection:
        if (!model()->hasChildren(rootIndex()))
            return;
        command = selectionCommand(model()->index(0, 0, rootIndex()));
        break;
    default:
        return;
    }
    const int rows = model()->rowCount(rootIndex()), columns = model()->columnCount(rootIndex());
    const QModelIndex topLeft = model()->index(0, 0, rootIndex());
    if (rows <= 0 || !topLeft.isValid())
        return;
    selections->select(QItemSelection(topLeft, model()->index(rows - 1, columns - 1, rootIndex())), command);
}

void ListBoxView::scrollContentsBy(int dx, int dy)
{
    if (!placesRowsByHeight()) {
        QListView::scrollContentsBy(dx, dy);
        return;
    }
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
    if (!placesRowsByHeight()) {
        QListView::paintEvent(event);
        return;
    }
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
    const bool enabled = state & QStyle::State_Enabled;
    const int widest = std::max(viewport()->width(), contentsSize().width());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        option.rect.setWidth(std::min(widest, option.rect.width()));
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            option.palette.setCurrentColorGroup(group);
        }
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
    if (!placesRowsByHeight())
        return QListView::horizontalOffset();
    return horizontalScrollBar()->value();
}

int ListBoxView::verticalOffset() const
{
    if (!placesRowsByHeight())
        return QListView::verticalOffset();
    const int value = verticalScrollBar()->value();
    if (placedRows_ <= 0)
        return value;
    return value > placedRows_ ? 0 : static_cast<int>(value * rowHeight());
}

QModelIndex ListBoxView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!placesRowsByHeight() || !model())
        return QListView::moveCursor(cursorAction, modifiers);

    // A row up or down passes over disabled rows, one by one as in Qt's list.
    auto availableBackward = [this](int row) {
        while (row >= 0 && !isRowEnabled(row))
            --row;
        return row;
    };
    auto availableForward = [this](int row) {
        const int rows = model()->rowCount(rootIndex());
        while (row < rows && !isRowEnabled(row))
            ++row;
        return row < rows ? row : -1;
    };

    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return rowIndex(availableForward(0));
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: {
        const int row = availableBackward(current.row() - 1);
        return row < 0 ? current : rowIndex(row);
    }
    case MoveDown:
    case MoveNext: {
        const int row = availableForward(current.row() + 1);
        return row < 0 ? current : rowIndex(row);
    }
    default:
        break;
    }

    // The other moves go by rectangles in the contents, as in Qt's list.
    QRect initial;
    if (current.parent() == rootIndex() && current.column() == modelColumn()) {
        layOutIfPending();
        initial = current.row() < placedRows_ ? itemRect(current.row()) : QRect(-1, -1, 0, 0);
    }
    if (initial.isEmpty())
        return rowIndex(0);
    // The row in `area` whose middle is nearest the current row's. Qt's list
    // (6.4) leaves neither the current row nor disabled ones out here: a page
    // up onto a disabled row does not move the cursor.
    auto nearest = [&](const QRect &area) {
        const auto [first, last] = rowsIn(area);
        QModelIndex closest;
        int shortest = INT_MAX;
        for (int row = first; row <= last; ++row) {
            const QRect rect = itemRect(row);
            const QPoint a = initial.center(), b = rect.center();
            int distance;
            if ((a.x() >= rect.x() && a.x() < rect.right()) || (b.x() >= initial.x() && b.x() < initial.right()))
                distance = std::abs(b.y() - a.y());
            else if ((a.y() >= rect.y() && a.y() < rect.bottom()) || (b.y() >= initial.y() && b.y() < initial.bottom()))
                distance = std::abs(b.x() - a.x());
            else
                distance = (b - a).manhattanLength();
            if (distance < shortest) {
                shortest = distance;
                closest = rowIndex(row);
            }
        }
        return closest;
    };

    QRect rect = initial;
    const QSize contents = contentsSize();
    QModelIndex found;
    switch (cursorAction) {
    case MoveLeft:
        while (!found.isValid()) {
            rect.translate(-rect.width(), 0);
            if (rect.right() <= 0)
                return current;
            if (rect.left() < 0)
                rect.setLeft(0);
            found = nearest(rect);
        }
        return found;
    case MoveRight:
        while (!found.isValid()) {
            rect.translate(rect.width(), 0);
            if (rect.left() >= contents.width())
                return current;
            if (rect.right() > contents.width())
                rect.setRight(contents.width());
            found = nearest(rect);
        }
        return found;
    case MovePageUp:
        // A page less one row up, or to the first row.
        rect.moveTop(rect.top() - viewport()->height() + 2 * rect.height());
        if (rect.top() < rect.height())
            rect.moveTop(rect.height());
        while (!found.isValid()) {
            rect.translate(0, -rect.height());
            if (rect.bottom() <= 0)
                return current;
            if (rect.top() < 0)
                rect.setTop(0);
            found = nearest(rect);
        }
        return found;
    case MovePageDown:
        rect.moveTop(rect.top() + viewport()->height() - 2 * rect.height());
        if (rect.bottom() > contents.height() - rect.height())
            rect.moveBottom(contents.height() - rect.height());
        while (!found.isValid()) {
            rect.translate(0, rect.height());
            if (rect.top() >= contents.height())
                return current;
            if (rect.bottom() > contents.height())
                rect.setBottom(contents.height());
            found = nearest(rect);
        }
        return found;
    case MoveHome:
        return rowIndex(0);
    case MoveEnd:
        return rowIndex(placedRows_ - 1);
    default:
        return current;
    }
}

void ListBoxView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!placesRowsByHeight()) {
        QListView::setSelection(rect, command);
        return;
    }
    QItemSelectionModel *selections = selectionModel();
    if (!selections || !model())
        return;
    layOutIfPending();
    const QPoint offset(horizontalOffset(), verticalOffset());
    QItemSelection selection;
    if (rect.width() == 1 && rect.height() == 1) {
        // A click: the row under it.
        const QModelIndex row = lastRowAt(rect.topLeft() + offset);
        if (row.isValid() && isRowEnabled(row.row()))
            selection.select(row, row);
    } else if (state() == DragSelectingState) {
        selection = selectionIn(rect.translated(offset));
    } else {
        // From the row at one corner to the row at the other, both ends
        // included, in the three parts Qt's list selects them in.
        const QModelIndex from = lastRowAt(rect.topLeft() + offset);
        const QModelIndex to = lastRowAt(rect.bottomRight() + offset);
        if (from.isValid() && to.isValid() && isRowEnabled(from.row()) && isRowEnabled(to.row())) {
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
    if (!placesRowsByHeight())
        return QListView::visualRegionForSelection(selection);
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
    if (!placesRowsByHeight()) {
        QListView::updateGeometries();
        return;
    }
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
    if (!placesRowsByHeight()) {
        QListView::selectionChanged(selected, deselected);
        return;
    }
#if QT_CONFIG(accessibility)
    // Screen readers hear of the first row selected and the first deselected.
    if (QAccessible::isActive()) {
        for (const auto &[rows, type] :
             {std::pair(&selected, QAccessible::SelectionAdd), std::pair(&deselected, QAccessible::SelectionRemove)}) {
            const QModelIndex first = firstSelectable(*rows);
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
    if (!placesRowsByHeight()) {
        QListView::currentChanged(current, previous);
        return;
    }
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive() && current.isValid()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(accessibleChild(current));
        QAccessible::updateAccessibility(&event);
    }
#endif
    QAbstractItemView::currentChanged(current, previous);
}
