// Rows of one size in one column: where each lies and which lie in an area, worked out as Qt's list places them.
#include "rowcolumn.h"

#include <algorithm>
#include <climits>

void RowColumn::place(int rows, QSize size)
{
    placed_ = rows;
    if (rows > 0)
        size_ = size;
}

qint64 RowColumn::rowHeight() const { return std::max(0, size_.height()); }

int RowColumn::height() const { return static_cast<int>(placed_ * rowHeight()); }

int RowColumn::rowWidth() const { return std::max(0, size_.width()); }

QRect RowColumn::rowRect(int row, int width) const
{
    // Qt's list keeps a row's width and height in shorts.
    return QRect(0, static_cast<int>(row * rowHeight()), std::min(std::max(size_.width(), width), SHRT_MAX),
                 std::min(size_.height(), SHRT_MAX));
}

std::pair<int, int> RowColumn::rowsIn(const QRect &area, int available) const
{
    const std::pair<int, int> none{0, -1};
    // The one column of rows runs from x = 0 on, without end.
    if (placed_ <= 0 || area.right() < 0 || area.left() == INT_MAX)
        return none;
    const qint64 height = rowHeight(), placed = placed_;
    if (placed * height < area.top())
        return none;
    // The row holding the top edge (the last one when all rows are at 0),
    // then every row that starts above the bottom edge.
    const qint64 first = area.top() < 0 ? 0 : height > 0 ? std::min(area.top() / height, placed - 1) : placed - 1;
    if (first * height > area.bottom())
        return none;
    const qint64 last
        = std::min<qint64>(height > 0 ? std::min(area.bottom() / height, placed - 1) : placed - 1, available - 1);
    return {static_cast<int>(first), static_cast<int>(last)};
}

int RowColumn::scrollPage(int shown) const
{
    const qint64 height = rowHeight();
    return static_cast<int>(placed_ * height <= shown ? placed_ + 1 : height > 0 ? shown / height : 0);
}

int RowColumn::top(int value) const
{
    if (placed_ <= 0)
        return value;
    return value > placed_ ? 0 : static_cast<int>(value * rowHeight());
}

int RowColumn::pixelsMoved(int value, int rows) const
{
    const int now = std::clamp(value, 0, placed_);
    const int before = std::clamp(now + rows, 0, placed_);
    return static_cast<int>((before - now) * rowHeight());
}

int RowColumn::rowsAbove(int row, int room) const
{
    const qint64 height = rowHeight();
    return room < 0 ? 0 : height > 0 ? static_cast<int>(std::min<qint64>(row, room / height)) : row;
}

int RowColumn::pageStep(int shown) const
{
    const qint64 height = rowHeight();
    return height <= 0 || shown <= height ? 1 : static_cast<int>(shown / height) - 1;
}
