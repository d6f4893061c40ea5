// The main window's list against Qt's own: side by side in one window (offscreen), on the same rows with the same
// settings, left to right and right to left, both give the same scroll range, rectangles, hits, key moves, clicks,
// selections and painted rows.
#include "listview.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
void PrintTo(const QSize &s, std::ostream *os) { *os << s.width() << " x " << s.height(); }

namespace {

// Rows named by their number; the last may be far wider than the list, even
// wider than 32,767 pixels.
class Rows : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : count_; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        if (wideLast_ && index.row() == count_ - 1)
            return QString(wideChars_, u'W');
        return QStringLiteral("row %1").arg(index.row());
    }
    void set(int count, bool wideLast = false, int wideChars = 120)
    {
        beginResetModel();
        count_ = count;
        wideLast_ = wideLast;
        wideChars_ = wideChars;
        endResetModel();
    }

private:
    int count_ = 0;
    bool wideLast_ = false;
    int wideChars_ = 120;
};

// What one row was painted with.
struct Painted
{
    int row;
    QRect rect;
    int state;
    bool alternate;
    int colorGroup;
    bool operator==(const Painted &) const = default;
};

void PrintTo(const Painted &p, std::ostream *os)
{
    *os << "row " << p.row << " ";
    PrintTo(p.rect, os);
    *os << " state 0x" << std::hex << p.state << std::dec << (p.alternate ? " alternate" : "") << " group "
        << p.colorGroup;
}

// Paints as Qt's delegate does, noting what each row is given.
class RecordingDelegate : public QStyledItemDelegate
{
public:
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painted.push_back({index.row(), option.rect, static_cast<int>(option.state),
                           option.features.testFlag(QStyleOptionViewItem::Alternate),
                           static_cast<int>(option.palette.currentColorGroup())});
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::vector<Painted> painted;
};

std::vector<std::tuple<int, int, int, int>> ranges(const QListView *view)
{
    std::vector<std::tuple<int, int, int, int>> out;
    for (const QItemSelectionRange &r : view->selectionModel()->selection())
        out.emplace_back(r.top(), r.bottom(), r.left(), r.right());
    return out;
}

class AgainstQt : public ::testing::TestWithParam<Qt::LayoutDirection>
{
protected:
    void SetUp() override
    {
        window_.setLayoutDirection(GetParam());
        window_.resize(800, 600);
        ours_ = new ListBoxView(&window_);
        qts_ = new QListView(&window_);
        ours_->setItemDelegate(&oursPainted_);
        qts_->setItemDelegate(&qtsPainted_);
        // What the window's list sets up itself.
        qts_->setUniformItemSizes(true);
        qts_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        qts_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        qts_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        int x = 0;
        // As the main window sets its list up.
        for (QListView *view : views()) {
            view->setGeometry(x, 0, 345, 280);
            x += 400;
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
            view->setTextElideMode(Qt::ElideNone);
            view->setContextMenuPolicy(Qt::CustomContextMenu);
            view->setModel(&rows_);
        }
        // Neither list has the focus unless a test gives it.
        window_.setFocusPolicy(Qt::StrongFocus);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        window_.setFocus();
    }

    std::array<QListView *, 2> views() const { return {ours_, qts_}; }

    // Both laid out to their last row, their scroll bars shown or hidden, at one size.
    void settle()
    {
        auto settled = [this] {
            for (QListView *view : views()) {
                const int rows = rows_.rowCount();
                if (rows > 0 && !view->visualRect(rows_.index(rows - 1)).isValid())
                    return false;
            }
            return ours_->viewport()->size() == qts_->viewport()->size();
        };
        const QDeadlineTimer deadline(10000);
        do
            QCoreApplication::processEvents();
        while (!settled() && !deadline.hasExpired());
        ASSERT_TRUE(settled());
        // Scroll bars are shown or hidden on a later turn.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    void setRows(int count, bool wideLast = false, int wideChars = 120)
    {
        rows_.set(count, wideLast, wideChars);
        settle();
    }

    void setHeight(int height)
    {
        for (QListView *view : views())
            view->resize(view->width(), height);
        settle();
    }

    void scrollBoth(int value)
    {
        for (QListView *view : views())
            view->verticalScrollBar()->setValue(value);
    }

    // Scroll bars, rectangles of rows on and off the list, and the row at points in and around it.
    void expectSameGeometry(const std::string &context)
    {
        const QScrollBar *a = ours_->verticalScrollBar(), *b = qts_->verticalScrollBar();
        EXPECT_EQ(std::tuple(a->minimum(), a->maximum(), a->pageStep(), a->singleStep(), a->value(), a->isVisible()),
                  std::tuple(b->minimum(), b->maximum(), b->pageStep(), b->singleStep(), b->value(), b->isVisible()))
            << context;
        const QScrollBar *c = ours_->horizontalScrollBar(), *d = qts_->horizontalScrollBar();
        EXPECT_EQ(std::tuple(c->minimum(), c->maximum(), c->pageStep(), c->value(), c->isVisible()),
                  std::tuple(d->minimum(), d->maximum(), d->pageStep(), d->value(), d->isVisible()))
            << context;
        EXPECT_EQ(ours_->viewport()->size(), qts_->viewport()->size()) << context;

        const int rows = rows_.rowCount(), top = b->value(), page = b->pageStep();
        for (int row : {0, 1, top - 1, top, top + 1, top + page - 1, top + page, top + page + 1, rows / 2, rows - 2,
                        rows - 1, rows}) {
            const QModelIndex index = rows_.index(row);
            EXPECT_EQ(ours_->visualRect(index), qts_->visualRect(index)) << context << ", row " << row;
        }
        const QSize size = qts_->viewport()->size();
        const int rowHeight = std::max(1, qts_->sizeHintForRow(0));
        for (int x : {-1, 0, 1, size.width() / 2, size.width() - 1, size.width(), size.width() + 30}) {
            for (int y : {-1, 0, 1, rowHeight - 1, rowHeight, size.height() / 2, size.height() - 1, size.height(),
                          (rows - top) * rowHeight - 1, (rows - top) * rowHeight}) {
                EXPECT_EQ(ours_->indexAt(QPoint(x, y)).row(), qts_->indexAt(QPoint(x, y)).row())
                    << context << ", at " << x << ", " << y;
            }
        }
    }

    // The rows each view paints now, and with what.
    void expectSamePaint(const std::string &context)
    {
        oursPainted_.painted.clear();
        qtsPainted_.painted.clear();
        // Each painted on its own, not with whatever else the window has to paint.
        ours_->viewport()->grab();
        qts_->viewport()->grab();
        EXPECT_EQ(oursPainted_.painted, qtsPainted_.painted) << context;
    }

    void expectSameState(const std::string &context)
    {
        EXPECT_EQ(ours_->currentIndex().row(), qts_->currentIndex().row()) << context;
        EXPECT_EQ(ranges(ours_), ranges(qts_)) << context;
        EXPECT_EQ(ours_->verticalScrollBar()->value(), qts_->verticalScrollBar()->value()) << context;
    }

    // The model and delegates outlive the views.
    Rows rows_;
    RecordingDelegate oursPainted_, qtsPainted_;
    QWidget window_;
    ListBoxView *ours_ = nullptr;
    QListView *qts_ = nullptr;
};

TEST_P(AgainstQt, GeometryAndScrollRange)
{
    setRows(1);
    const int page = qts_->viewport()->height() / std::max(1, qts_->sizeHintForRow(0));
    ASSERT_GT(page, 2);
    // Characters enough for a row wider than 32,767 pixels, past what 16 bits hold.
    const int overShort = 32767 / std::max(1, qts_->fontMetrics().horizontalAdvance(u'W')) + 50;
    struct Case
    {
        int rows;
        bool wideLast;
        int wideChars = 120;
    };
    // Around a page, thousands, and a last row wider than the list (every row then takes its width).
    for (const Case c : {Case{0, false}, Case{1, false}, Case{5, false}, Case{page - 1, false}, Case{page, false},
                         Case{page + 1, false}, Case{1000, false}, Case{5000, false}, Case{3, true},
                         Case{page * 3, true}, Case{3, true, overShort}, Case{page * 3, true, overShort}}) {
        setRows(c.rows, c.wideLast, c.wideChars);
        if (c.wideChars == overShort) {
            ASSERT_GT(qts_->fontMetrics().horizontalAdvance(QString(c.wideChars, u'W')), 32767);
        }
        for (int height : {280, 97, 33, 280}) {
            setHeight(height);
            const int max = qts_->verticalScrollBar()->maximum();
            for (int value : {0, max / 2, max}) {
                scrollBoth(value);
                const std::string context = std::to_string(c.rows)
                    + (c.wideLast ? " rows, the last " + std::to_string(c.wideChars) + " characters wide, " : " rows, ")
                    + std::to_string(height) + " px, scrolled to " + std::to_string(value);
                expectSameGeometry(context);
                expectSamePaint(context);
            }
        }
    }
}

TEST_P(AgainstQt, ScrollsToRowsAsQtDoes)
{
    const std::array hints{QAbstractItemView::EnsureVisible, QAbstractItemView::PositionAtTop,
                           QAbstractItemView::PositionAtBottom, QAbstractItemView::PositionAtCenter};
    for (int rows : {4, 40, 3000}) {
        setRows(rows);
        for (int height : {280, 33}) {
            setHeight(height);
            const int max = qts_->verticalScrollBar()->maximum();
            for (int from : {0, max / 2, max}) {
                for (int row : {0, 1, 3, rows / 2, rows - 2, rows - 1}) {
                    for (auto hint : hints) {
                        scrollBoth(from);
                        for (QListView *view : views())
                            view->scrollTo(rows_.index(row), hint);
                        EXPECT_EQ(ours_->verticalScrollBar()->value(), qts_->verticalScrollBar()->value())
                            << rows << " rows, " << height << " px, from " << from << " to row " << row << " hint "
                            << hint;
                    }
                }
            }
            for (QListView *view : views())
                view->scrollToBottom();
            EXPECT_EQ(ours_->verticalScrollBar()->value(), qts_->verticalScrollBar()->value());
        }
    }
}

struct KeyCase
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Every key that moves the cursor, alone, with Shift to extend the selection and with Control to move without it.
const KeyCase kKeys[] = {
    {Qt::Key_Down, Qt::NoModifier},       {Qt::Key_Down, Qt::NoModifier},       {Qt::Key_PageDown, Qt::NoModifier},
    {Qt::Key_PageDown, Qt::NoModifier},   {Qt::Key_Down, Qt::ShiftModifier},    {Qt::Key_PageDown, Qt::ShiftModifier},
    {Qt::Key_PageUp, Qt::ShiftModifier},  {Qt::Key_PageUp, Qt::ShiftModifier},  {Qt::Key_Up, Qt::ShiftModifier},
    {Qt::Key_End, Qt::NoModifier},        {Qt::Key_Up, Qt::NoModifier},         {Qt::Key_PageUp, Qt::NoModifier},
    {Qt::Key_Home, Qt::ShiftModifier},    {Qt::Key_Home, Qt::NoModifier},       {Qt::Key_Up, Qt::NoModifier},
    {Qt::Key_PageUp, Qt::NoModifier},     {Qt::Key_End, Qt::ShiftModifier},     {Qt::Key_PageDown, Qt::NoModifier},
    {Qt::Key_Down, Qt::NoModifier},       {Qt::Key_Left, Qt::NoModifier},       {Qt::Key_Right, Qt::NoModifier},
    {Qt::Key_Left, Qt::ShiftModifier},    {Qt::Key_Home, Qt::ControlModifier},  {Qt::Key_Down, Qt::ControlModifier},
    {Qt::Key_Down, Qt::ControlModifier},  {Qt::Key_Space, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::ControlModifier},
    {Qt::Key_Space, Qt::ControlModifier}, {Qt::Key_End, Qt::ControlModifier},   {Qt::Key_PageUp, Qt::ShiftModifier},
    {Qt::Key_A, Qt::ControlModifier},     {Qt::Key_PageUp, Qt::NoModifier},     {Qt::Key_Down, Qt::ShiftModifier},
    {Qt::Key_Home, Qt::NoModifier},
};

TEST_P(AgainstQt, KeysMoveAndSelectAsQtDoes)
{
    setRows(1);
    const int page = qts_->viewport()->height() / std::max(1, qts_->sizeHintForRow(0));
    for (int rows : {1, page + 1, 3 * page + 7, 5000, 40}) {
        setRows(rows);
        // Down to a list of two rows, one, and less than one (a window made that small).
        for (int height : {280, 33, 22, 16, 7}) {
            setHeight(height);
            for (QListView *view : views()) {
                view->selectionModel()->clear();
                view->verticalScrollBar()->setValue(0);
            }
            int step = 0;
            for (const KeyCase &k : kKeys) {
                for (QListView *view : views())
                    QTest::keyClick(view, k.key, k.modifiers);
                expectSameState(std::to_string(rows) + " rows, " + std::to_string(height) + " px, after key "
                                + std::to_string(step++));
            }
            expectSamePaint(std::to_string(rows) + " rows after the keys");
        }
    }
    // Typing a row's name finds it.
    setRows(3000);
    for (QListView *view : views()) {
        // An empty search forgets what earlier keys typed.
        view->keyboardSearch(QString());
        view->keyboardSearch(QStringLiteral("row 2345"));
    }
    expectSameState("typed a row's name");
    EXPECT_EQ(ours_->currentIndex().row(), 2345);
}

TEST_P(AgainstQt, ClicksAndDragsSelectAsQtDoes)
{
    setRows(2000);
    const int rowHeight = qts_->sizeHintForRow(0);
    ASSERT_GT(rowHeight, 2);
    enum Kind { Click, Drag };
    struct MouseCase
    {
        Kind kind;
        Qt::KeyboardModifiers modifiers;
        int y, toY, scrollTo;
    };
    const MouseCase cases[] = {
        {Click, Qt::NoModifier, 5, 0, -1},
        {Click, Qt::ShiftModifier, 250, 0, -1},
        {Click, Qt::ControlModifier, 60, 0, -1},
        {Click, Qt::ShiftModifier, 20, 0, 500},
        {Click, Qt::NoModifier, 100, 0, -1},
        {Click, Qt::ControlModifier, 7 * rowHeight + 2, 0, 0},
        {Click, Qt::ShiftModifier, 8 * rowHeight + 2, 0, -1},
        {Click, Qt::NoModifier, 275, 0, 1990}, // below the last row
        // Away from the edges, where dragging scrolls on a timer.
        {Drag, Qt::NoModifier, 30, 200, 100},
        {Drag, Qt::NoModifier, 250, 25, -1},
        {Drag, Qt::ControlModifier, 40, 90, -1},
        {Drag, Qt::ShiftModifier, 150, 120, -1},
        {Drag, Qt::NoModifier, 2 * rowHeight, 2 * rowHeight + 1, 0},
    };
    int step = 0;
    for (const MouseCase &m : cases) {
        if (m.scrollTo >= 0)
            scrollBoth(m.scrollTo);
        for (QListView *view : views()) {
            QWidget *viewport = view->viewport();
            if (m.kind == Click) {
                QTest::mouseClick(viewport, Qt::LeftButton, m.modifiers, QPoint(40, m.y));
            } else {
                QTest::mousePress(viewport, Qt::LeftButton, m.modifiers, QPoint(40, m.y));
                for (int y = m.y; y != m.toY; y += m.toY > m.y ? 1 : -1)
                    QTest::mouseMove(viewport, QPoint(40, y));
                QTest::mouseRelease(viewport, Qt::LeftButton, m.modifiers, QPoint(40, m.toY));
            }
        }
        expectSameState("after mouse step " + std::to_string(step++));
    }
}

TEST_P(AgainstQt, PaintsRowsAsQtDoes)
{
    const int rows = 300;
    setRows(rows);
    for (bool alternate : {false, true}) {
        for (QListView *view : views()) {
            view->setAlternatingRowColors(alternate);
            view->selectionModel()->select(QItemSelection(rows_.index(2), rows_.index(6)),
                                           QItemSelectionModel::ClearAndSelect);
            view->selectionModel()->select(rows_.index(9), QItemSelectionModel::Select);
            view->selectionModel()->setCurrentIndex(rows_.index(3), QItemSelectionModel::NoUpdate);
        }
        const std::string context = alternate ? "alternating rows" : "plain rows";
        for (int value : {0, 1, 7, 150, 400}) {
            scrollBoth(value);
            expectSamePaint(context + ", scrolled to " + std::to_string(value));
        }
        scrollBoth(0);

        // Focus on one list at a time: each is painted while it has it.
        std::vector<Painted> focused[2];
        for (int i = 0; i < 2; ++i) {
            QListView *view = views()[static_cast<size_t>(i)];
            view->setFocus();
            QCoreApplication::processEvents();
            ASSERT_TRUE(view->hasFocus());
            RecordingDelegate &log = i == 0 ? oursPainted_ : qtsPainted_;
            log.painted.clear();
            view->viewport()->grab();
            focused[i] = log.painted;
        }
        EXPECT_EQ(focused[0], focused[1]) << context << ", focused";
        window_.setFocus();

        // The row under the mouse: by hover events, by mouse moves, and after leaving.
        for (QListView *view : views()) {
            QHoverEvent hover(QEvent::HoverMove, QPointF(30, 40), view->viewport()->mapToGlobal(QPointF(30, 40)),
                              QPointF(30, 30));
            QApplication::sendEvent(view->viewport(), &hover);
        }
        expectSamePaint(context + ", hovered");
        scrollBoth(3);
        expectSamePaint(context + ", hovered and scrolled");
        for (QListView *view : views()) {
            // Moves without a button held reach a list that tracks the mouse.
            view->viewport()->setMouseTracking(true);
            QMouseEvent move(QEvent::MouseMove, QPointF(30, 90), view->viewport()->mapToGlobal(QPointF(30, 90)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &move);
        }
        expectSamePaint(context + ", mouse moved");
        for (QListView *view : views()) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(view->viewport(), &leave);
        }
        expectSamePaint(context + ", mouse gone");
        for (QListView *view : views()) {
            QHoverEvent hover(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(30, 90));
            QApplication::sendEvent(view->viewport(), &hover);
        }
        expectSamePaint(context + ", hover gone");
    }

    // Disabled as a whole.
    for (QListView *view : views())
        view->setEnabled(false);
    expectSamePaint("disabled list");
}

// Rows and the selection change while the lists are shown.
TEST_P(AgainstQt, FollowsRowsChangingAsQtDoes)
{
    QStringListModel words;
    for (QListView *view : views())
        view->setModel(&words);
    QStringList lines;
    for (int i = 0; i < 100; ++i)
        lines << QStringLiteral("word %1").arg(i);
    words.setStringList(lines);
    QCoreApplication::processEvents();
    for (QListView *view : views()) {
        view->verticalScrollBar()->setValue(50);
        view->selectionModel()->setCurrentIndex(words.index(60), QItemSelectionModel::SelectCurrent);
    }
    expectSamePaint("scrolled and selected");
    // Rows removed, then inserted: laid out again on a later turn.
    for (int step = 0; step < 4; ++step) {
        if (step % 2 == 0)
            words.removeRows(10, 30 + step);
        else
            words.insertRows(5, 45);
        expectSamePaint("rows changed, not laid out yet, step " + std::to_string(step));
        const QDeadlineTimer deadline(10000);
        do
            QCoreApplication::processEvents();
        while (ours_->verticalScrollBar()->maximum() != qts_->verticalScrollBar()->maximum() && !deadline.hasExpired());
        QCoreApplication::processEvents();
        expectSameState("rows changed, step " + std::to_string(step));
        expectSamePaint("rows changed and laid out, step " + std::to_string(step));
    }
    for (QListView *view : views())
        view->setModel(&rows_);
}

// What screen readers are told as the cursor and the selection move: the
// same events, about the same rows. Only a platform with a screen reader's
// bus sends them (list_view_a11y.sh runs this there); elsewhere neither list
// tells anything and there is nothing to compare.
std::vector<std::tuple<QObject *, int, int>> *heard = nullptr;

TEST_P(AgainstQt, TellsScreenReadersWhatQtTells)
{
    if (!qEnvironmentVariableIsSet("QUORVELLA_ACCESSIBILITY_BUS") && !QAccessible::isActive())
        GTEST_SKIP() << "no accessibility bus";
    ASSERT_TRUE(QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000));
    std::vector<std::tuple<QObject *, int, int>> events;
    heard = &events;
    QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
        const QAccessible::Event type = event->type();
        if (type == QAccessible::Focus || type == QAccessible::SelectionAdd || type == QAccessible::SelectionRemove)
            heard->emplace_back(event->object(), type, event->child());
    });
    auto told = [&events](const QListView *view) {
        std::vector<std::pair<int, int>> out;
        for (const auto &[object, type, child] : events) {
            if (object == view)
                out.emplace_back(type, child);
        }
        return out;
    };
    setRows(300);
    for (bool focused : {true, false}) {
        for (QListView *view : views()) {
            if (focused)
                view->setFocus();
            else
                window_.setFocus();
            QCoreApplication::processEvents();
            for (const KeyCase &k : kKeys)
                QTest::keyClick(view, k.key, k.modifiers);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(40, 120));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(40, 60));
        }
        EXPECT_FALSE(told(qts_).empty());
        EXPECT_EQ(told(ours_), told(qts_)) << (focused ? "with the focus" : "without the focus");
        events.clear();
    }
    QAccessible::installUpdateHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Directions, AgainstQt, ::testing::Values(Qt::LeftToRight, Qt::RightToLeft),
                         [](const ::testing::TestParamInfo<Qt::LayoutDirection> &info) {
                             return info.param == Qt::LeftToRight ? "LeftToRight" : "RightToLeft";
                         });

// Five million rows are placed on the next turn of the event loop, not in
// steps over hundreds of turns, and no position is kept for any row: Qt's own
// record of where a row lies stays empty. So from right to left too: the list
// is set up for it by its own constructor.
TEST(ListBoxView, FiveMillionRowsArePlacedInOneTurn)
{
    // Qt's record of where a row lies, open to the test.
    struct View : ListBoxView
    {
        using QListView::rectForIndex;
    };
    Rows rows;
    View view;
    view.setModel(&rows);
    view.resize(345, 280);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int round = 0; round < 3; ++round) {
        // The last round right to left.
        view.setLayoutDirection(round == 2 ? Qt::RightToLeft : Qt::LeftToRight);
        const int count = 5000000 - round;
        rows.set(count);
        const QModelIndex last = rows.index(count - 1);
        // The scroll range shows the layout done without doing a pending one, as asking for a row would.
        const int page = view.viewport()->height() / view.sizeHintForRow(0);
        int turns = 0;
        while (view.verticalScrollBar()->maximum() != count - page && turns < 3) {
            QCoreApplication::processEvents();
            ++turns;
        }
        EXPECT_EQ(view.verticalScrollBar()->maximum(), count - page) << "after " << turns << " turns";
        view.scrollToBottom();
        const QRect rect = view.visualRect(last);
        EXPECT_TRUE(view.viewport()->rect().contains(rect));
        EXPECT_EQ(rect.bottom(), view.viewport()->height() - view.viewport()->height() % rect.height() - 1);
        EXPECT_EQ(view.indexAt(rect.center()), last);
        EXPECT_FALSE(view.rectForIndex(last).isValid());
        EXPECT_FALSE(view.rectForIndex(rows.index(0)).isValid());
    }
}

} // namespace
