// The results in the real window (offscreen): the window keeps answering
// while many results are sorted and placed, the list scrolls over them as
// Qt's own list does, and the copy commands give the list's text exactly.
#include "listmodel.h"
#include "listview.h"
#include "main.h"
#include "testutil.h"
#include "windowtest.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

using namespace quorvella::test;

namespace {

// `count` different eight-letter lowercase words: the numbers
// i * 1000000007 + 12345 modulo 26^8 (the factor is prime to 26, so they
// differ), written in base 26.
std::vector<std::string> differentWords(size_t count)
{
    constexpr uint64_t kSpace = 208827064576; // 26^8
    std::vector<std::string> words;
    words.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t x = (i * 1000000007 + 12345) % kSpace;
        std::string w(8, 'a');
        for (char &c : w) {
            c = static_cast<char>('a' + x % 26);
            x /= 26;
        }
        words.push_back(std::move(w));
    }
    return words;
}

// A short timer on the window thread fires at every turn of its events; the
// longest time between two firings is how long the window was held.
class TurnWatch
{
public:
    TurnWatch()
    {
        turn_.setInterval(1);
        QObject::connect(&turn_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, clock_.elapsed() - lastTurn_);
            lastTurn_ = clock_.elapsed();
        });
        clock_.start();
        turn_.start();
    }
    // The longest gap so far, the one still open included.
    qint64 longest() const { return std::max(longest_, clock_.elapsed() - lastTurn_); }

private:
    QElapsedTimer clock_;
    QTimer turn_;
    qint64 lastTurn_ = 0, longest_ = 0;
};

class ResultsWindow : public WindowTest
{
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }
    // Runs a search as the Go button does.
    void search(const QString &word)
    {
        form_->Edit1->setText(word);
        form_->GoClick();
    }
};

// Time bounds here catch gross faults only: the window held for a whole
// search, sort or layout, which takes several hundred milliseconds. The
// window's target, 20 ms, is the benchmark's to check.

TEST_F(ResultsWindow, AnswersWhileManyResultsAreSortedAndPlaced)
{
    // The sort keys of a real locale; searched without yielding, a list this
    // long holds the window for several hundred milliseconds.
    const size_t count = 1000000;
    std::vector<std::string> words = differentWords(count);
    std::string content;
    for (const std::string &w : words)
        content += w + "\n";
    files_.write("dict.txt", content);
    QLocale::setDefault(QLocale("en_US"));
    TForm1 *f = start();
    f->show();

    TurnWatch watch;
    search("????????");
    // The list places its rows on a later turn of the events: wait until its
    // scroll range reaches the last row.
    QListView *view = f->ListBox1;
    const QDeadlineTimer deadline(30000);
    while (view->verticalScrollBar()->maximum() < static_cast<int>(count) - 100 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    const qint64 longest = watch.longest();

    EXPECT_LT(longest, 150) << "ms without handling events";
    EXPECT_GE(view->verticalScrollBar()->maximum(), static_cast<int>(count) - 100);

    // Letters a to z collate as their bytes do.
    std::sort(words.begin(), words.end());
    ListBoxModel *m = f->listModel();
    ASSERT_EQ(m->rowCount(), static_cast<int>(count));
    for (int row = 0; row < static_cast<int>(count); ++row) {
        if (m->line(row) != QString::fromStdString(words[static_cast<size_t>(row)])) {
            ADD_FAILURE() << "row " << row << " is " << m->line(row).toStdString() << ", not "
                          << words[static_cast<size_t>(row)];
            break;
        }
    }
}

// Millions of rows are taken and placed without holding the window.
TEST_F(ResultsWindow, ManyRowsArePlacedWithoutHoldingTheWindow)
{
    TForm1 *f = start();
    f->show();
    const size_t count = 5000000;
    quorvella::WordBuffer words;
    words.reserve(count, count * 8);
    quorvella::LargeVector<uint32_t> order(count);
    for (size_t i = 0; i < count; ++i) {
        words.push_back(QByteArray::number(static_cast<qulonglong>(i)).rightJustified(8, '0').toStdString());
        order[i] = static_cast<uint32_t>(i);
    }
    TurnWatch watch;
    f->listModel()->takeSorted(quorvella::SortedWords(std::move(words), std::move(order)));
    QListView *view = f->ListBox1;
    const QDeadlineTimer deadline(30000);
    while (view->verticalScrollBar()->maximum() < static_cast<int>(count) - 100 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    const qint64 longest = watch.longest();

    EXPECT_GE(view->verticalScrollBar()->maximum(), static_cast<int>(count) - 100);
    // Qt's own list, placing every row in one pass, holds the window for a few hundred milliseconds.
    EXPECT_LT(longest, 120) << "ms without handling events";
    // The last row is placed: scrolled to, it shows at the foot of the list.
    view->scrollToBottom();
    const QModelIndex last = view->model()->index(static_cast<int>(count) - 1, 0);
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(last)));
    EXPECT_EQ(view->indexAt(view->visualRect(last).center()), last);
    EXPECT_EQ(last.data().toString(), "04999999");
}

// Non-ASCII results, and words the collation finds equal: all are copied
// exactly, in the list's order.
const char kDict[]
    = "Tinsel\nSILENT tinsel\n\xC3\xA9"
      "coles\n"
      "\xF0\x9D\x90\xA5\xF0\x9D\x90\xA2\xF0\x9D\x90\xAC\xF0\x9D\x90\xAD\xF0\x9D\x90\x9E\xF0\x9D\x90\xA7\n"
      "\xEF\xBD\x8C\xEF\xBD\x89\xEF\xBD\x93\xEF\xBD\x94\xEF\xBD\x85\xEF\xBD\x8E listen\n";

TEST_F(ResultsWindow, CopyAllGivesEveryResultWithCrLf)
{
    files_.write("dict.txt", kDict);
    QLocale::setDefault(QLocale("en_US"));
    TForm1 *f = start();
    search("??????");
    const QStringList expected
        = {QString::fromUtf8("\xC3\xA9"
                             "coles"),
           "listen",
           QString::fromUtf8("\xEF\xBD\x8C\xEF\xBD\x89\xEF\xBD\x93\xEF\xBD\x94\xEF\xBD\x85\xEF\xBD\x8E"),
           QString::fromUtf8(
               "\xF0\x9D\x90\xA5\xF0\x9D\x90\xA2\xF0\x9D\x90\xAC\xF0\x9D\x90\xAD\xF0\x9D\x90\x9E\xF0\x9D\x90\xA7"),
           "silent",
           "tinsel"};
    ASSERT_EQ(f->listModel()->lines(), expected);
    f->CopyAll1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected.join("\r\n") + "\r\n");

    // A second search replaces the results; Copy All follows.
    search("zzz");
    f->CopyAll1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(ResultsWindow, CopyLineGivesTheFocusedResult)
{
    files_.write("dict.txt", kDict);
    TForm1 *f = start();
    search("??????");
    const QAbstractItemModel *m = f->ListBox1->model();
    ASSERT_EQ(m->rowCount(), 6);
    for (int row : {0, 3, 5}) {
        f->ListBox1->selectionModel()->setCurrentIndex(m->index(row, 0), QItemSelectionModel::NoUpdate);
        QGuiApplication::clipboard()->clear();
        f->Copy1->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), m->index(row, 0).data().toString());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), f->listModel()->lines().at(row));
    }
    EXPECT_EQ(f->listModel()->line(0), "listen");
}

// A line added to a sorted list of results goes to its place among them.
TEST(ResultsModel, LineAddedAmongResultsKeepsTheOrder)
{
    const quorvella::TextCollator collator;
    ListBoxModel model(collator);
    model.setSorted(true);
    quorvella::WordBuffer words;
    for (const char *w : {"delta", "alpha", "charlie"})
        words.push_back(w);
    model.setResults(collator.sortedUnique(std::move(words)));
    ASSERT_EQ(model.lines(), QStringList({"alpha", "charlie", "delta"}));
    model.addLine("bravo");
    EXPECT_EQ(model.lines(), QStringList({"alpha", "bravo", "charlie", "delta"}));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.joined(u"\r\n"), "alpha\r\nbravo\r\ncharlie\r\ndelta\r\n");
}

// The window's list works out its scroll range from the row height; Qt's own
// list, from the position of every row. Both, side by side on the same rows,
// scroll alike: the same range and page, the same row at the top at the end.
// (test_list_view.cpp compares them in every other respect.)
TEST(ListBoxView, ScrollsOverItsRowsAsQtsOwnListDoes)
{
    QStringListModel model;
    ListBoxView ours;
    QListView qts;
    for (QListView *view : {static_cast<QListView *>(&ours), &qts}) {
        view->setUniformItemSizes(true);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setModel(&model);
        view->resize(345, 280);
        view->show();
    }
    model.setStringList({"one"});
    QCoreApplication::processEvents();
    const int page = qts.viewport()->height() / std::max(1, qts.sizeHintForRow(0));
    ASSERT_GT(page, 2);

    // Around a page, and tens of thousands.
    for (int rows : {0, 1, 5, page - 1, page, page + 1, 1000, 40001}) {
        QStringList lines;
        for (int i = 0; i < rows; ++i)
            lines << QStringLiteral("word %1").arg(i);
        model.setStringList(lines);
        for (int height : {280, 97, 280}) {
            ours.resize(345, height);
            qts.resize(345, height);
            // Laid out to the last row, the viewport at its final size.
            const QDeadlineTimer deadline(30000);
            auto settled = [&] {
                for (QListView *view : {static_cast<QListView *>(&ours), &qts}) {
                    if (rows > 0 && !view->visualRect(model.index(rows - 1)).isValid())
                        return false;
                }
                return ours.viewport()->size() == qts.viewport()->size();
            };
            do
                QCoreApplication::processEvents();
            while (!settled() && !deadline.hasExpired());
            ASSERT_TRUE(settled()) << rows << " rows";
            QCoreApplication::processEvents();

            const QScrollBar *a = ours.verticalScrollBar(), *b = qts.verticalScrollBar();
            EXPECT_EQ(a->maximum(), b->maximum()) << rows << " rows, " << height << " px";
            EXPECT_EQ(a->minimum(), b->minimum()) << rows << " rows, " << height << " px";
            EXPECT_EQ(a->pageStep(), b->pageStep()) << rows << " rows, " << height << " px";
            EXPECT_EQ(a->singleStep(), b->singleStep()) << rows << " rows, " << height << " px";
            EXPECT_EQ(a->isVisible(), b->isVisible()) << rows << " rows, " << height << " px";
            ours.scrollToBottom();
            qts.scrollToBottom();
            EXPECT_EQ(ours.indexAt(QPoint(1, 1)).row(), qts.indexAt(QPoint(1, 1)).row()) << rows << " rows";
            if (rows > 0) {
                EXPECT_EQ(ours.visualRect(model.index(rows - 1)), qts.visualRect(model.index(rows - 1))) << rows;
            }
        }
    }
}

} // namespace
