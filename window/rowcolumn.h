// Rows of one size in one column: where each lies and which lie in an area, worked out as Qt's list places them.
#pragma once

#include <QRect>
#include <QSize>
#include <utility>

// Row i lies at i times the row height, so every answer is arithmetic: the
// same for five rows as for five million, with no memory kept per row. The
// answers are those Qt's own list gives for rows of one size set out top to
// bottom in one column and scrolled by whole rows, where scroll values count
// rows and everything else counts pixels of the contents.
class RowColumn
{
public:
    // `rows` rows placed, each of `size` (Qt's list gives every row the size of its last).
    void place(int rows, QSize size);
    // The rows forgotten until placed again, as Qt's list forgets them when they change.
    void clear() { placed_ = 0; }
    int placed() const { return placed_; }
    int height() const;
    int rowWidth() const;

    // Row `row`'s rectangle, as wide as `width` at least, as Qt's list keeps it.
    QRect rowRect(int row, int width) const;
    // The first and last row found in `area` (made normal) among the first
    // `available`, as Qt's list finds them; first > last when there is none.
    std::pair<int, int> rowsIn(const QRect &area, int available) const;
    // The scroll bar's page in a list `shown` pixels high: as many whole rows
    // as it shows, or all the rows and the end when they fit.
    int scrollPage(int shown) const;
    // The contents' top pixel at scroll value `value`.
    int top(int value) const;
    // The pixels the contents move when the scroll value `value` comes from `rows` rows further.
    int pixelsMoved(int value, int rows) const;
    // The rows shown above row `row` when it is scrolled to the foot of a list
    // with `room` pixels above it.
    int rowsAbove(int row, int room) const;
    // The rows a page key moves over in a list `shown` pixels high: a page
    // less one row, or one row in a list no taller than a row.
    int pageStep(int shown) const;

private:
    qint64 rowHeight() const;

    int placed_ = 0;
    QSize size_;
};
