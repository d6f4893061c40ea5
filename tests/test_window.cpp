// The real main window, headless: start-up, layout, commands and errors.
#include "errorbox.h"
#include "listmodel.h"
#include "main.h"
#include "testutil.h"
#include "windowtest.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <sys/stat.h>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>

using namespace quorvella::test;

namespace {

// The information text the list shows at start, one item a line.
QStringList infoLines()
{
    // EXPECT_TRUE rather than ASSERT_TRUE, because the fatal form returns without a value and
    // compiles only in functions returning void. If the file can't be opened, readAll gives
    // nothing, split gives one empty string and removeLast leaves an empty list.
    QFile file(QStringLiteral(QUORVELLA_TESTS_DIR "/info_lines.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    // The text must end with a line end: "a\nb\n" splits into "a", "b" and "", and the last piece
    // is dropped. Without the final line end, the last real line would be dropped instead.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    lines.removeLast(); // after the last line end
    return lines;
}
// Filled during static initialization, before a test has started a window, so infoLines can use
// only what works without an application object.
const QStringList kInfoLines = infoLines();

// Acts on the next modal window as soon as it is open (the dialog's own event
// loop runs the timer), instead of sleeping for it.
template <class W> void whenModal(std::function<void(W *)> act)
{
    // On the heap, because whenModal returns before the dialog opens. The timer fires only while
    // an event loop runs, so a test must call whenModal before the click or call that opens the
    // dialog: that call returns only once the dialog is closed. What act captures by reference has
    // to live until then.
    auto *timer = new QTimer;
    // Ten seconds, counted from the call of whenModal and not from the dialog's opening. It is
    // shared because the lambda is copied into the connection.
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline] {
        // The cast gives null both when no modal window is open and when the open one is of
        // another type; the timer then simply tries again. Two watchers for different types can
        // therefore be armed together, each waiting for its own window.
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            // Stopped before act runs: act may run events itself, as the filter test does with
            // qWaitFor, and a timer still going would call act a second time. deleteLater, because
            // the timer is still emitting its signal here.
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (deadline->hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window appeared";
        }
    });
    timer->start(5);
}

// Types a file name into the open dialog's name field and confirms it.
void typeAndConfirm(QFileDialog *d, const QString &path)
{
    // The object name Qt gives the field in its own widget dialog. A platform's native dialog has
    // no such child, so the tests depend on the window using Qt's dialog.
    auto *name = d->findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

// Drives the real form through its public widgets and reads the results from the list's model.
// Since the window looks for dict.txt as it starts, tests that need one write it before calling
// start().
class Window : public WindowTest
{
protected:
    QStringList lines() const { return form_->listModel()->lines(); }
    void typeWord(const QString &w)
    {
        // Sent as key events, not with setText, so that the word takes the same way through the
        // form's key handling as typed input.
        form_->Edit1->clear();
        QTest::keyClicks(form_->Edit1, w);
    }
};

TEST_F(Window, StartsWithInformationTextAndDefaultList)
{
    files_.write("dict.txt", "silent\n");
    TForm1 *f = start();
    // The global Form1 must point to the form that start() made.
    EXPECT_EQ(Form1, f);
    EXPECT_EQ(f->windowTitle(), "The Quorvella Team");
    EXPECT_EQ(lines(), kInfoLines);
    // The information text keeps its own order, so the model must not claim to be sorted until a
    // search has filled it.
    EXPECT_FALSE(f->listModel()->isSorted());
    EXPECT_EQ(f->wordList(), "dict.txt");
    EXPECT_TRUE(f->Go->isEnabled());
    EXPECT_TRUE(f->Button1->isEnabled());
    EXPECT_TRUE(f->Edit1->isEnabled());
    EXPECT_EQ(f->frameGeometry().size(), QSize(400, 400));
    EXPECT_EQ(f->Edit1->toolTip(), "Enter a Word");
    EXPECT_EQ(f->Go->toolTip(), "Start");
    EXPECT_EQ(f->Button1->toolTip(), "Open a File - Select a dictionary. Format: one word per line");
    EXPECT_EQ(f->Button_Paste->toolTip(), "Clear and Paste from clipboard");
    EXPECT_EQ(f->Button1->text(), "Open");
    EXPECT_EQ(f->Go->text(), "Go");
    EXPECT_EQ(f->Button_Paste->text(), "<=");
    EXPECT_EQ(f->Copy1->text(), "Copy Line");
    EXPECT_EQ(f->CopyAll1->text(), "Copy All");
    EXPECT_EQ(QCoreApplication::applicationName(), "Quorvella");
}

TEST_F(Window, GoNeedsADictTxtFileNotAFolder)
{
    // The first pass has no dict.txt at all, the second a folder of that name. Each needs a window
    // of its own because the list is looked for at start.
    for (bool folder : {false, true}) {
        if (folder) {
            ASSERT_TRUE(QDir().mkdir("dict.txt"));
        }
        TForm1 *f = start();
        EXPECT_FALSE(f->Go->isEnabled()) << "folder: " << folder;
        EXPECT_TRUE(f->wordList().isEmpty());
        // The window has to go before the next pass starts another; form_ is cleared with it so
        // that no later use of the fixture's pointer reaches a deleted form.
        delete form_;
        form_ = nullptr;
    }
}

// Any file that is not a folder counts, a FIFO or a link to a device included.
TEST_F(Window, DictTxtMayBeAFifoOrADevice)
{
    // The FIFO has no writer, and opening one for reading ordinarily blocks until a writer comes.
    // Start-up may therefore only look at what kind of file dict.txt is; if it opened the file,
    // this test would hang in start().
    for (const char *kind : {"fifo", "device"}) {
        QFile::remove("dict.txt");
        if (std::string(kind) == "fifo")
            ASSERT_EQ(::mkfifo("dict.txt", 0600), 0);
        else
            ASSERT_TRUE(QFile::link("/dev/null", "dict.txt"));
        TForm1 *f = start();
        EXPECT_TRUE(f->Go->isEnabled()) << kind;
        EXPECT_EQ(f->wordList(), "dict.txt") << kind;
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(Window, FocusStartsInTheEntryFieldAndTabFollowsTheDesign)
{
    // With a word list present "Go" is enabled; Tab passes over disabled widgets, so without it
    // the button would be missing from the order.
    files_.write("dict.txt", "silent\n");
    TForm1 *f = start();
    f->show();
    f->activateWindow();
    // Until the window is active, focusWidget() can be null, and the loop below would send its
    // keys to nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->Edit1->hasFocus(); }, 5000));
    QList<QWidget *> order;
    // The focus is noted before each Tab, so the first entry is where the focus began and the
    // fifth is where the fourth Tab led.
    for (int i = 0; i < 5; ++i) {
        order << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QList<QWidget *>{f->Edit1, f->Button1, f->Go, f->ListBox1, f->Button_Paste}));
}

TEST_F(Window, CentredOnTheScreenWhenFirstShown)
{
    TForm1 *f = start();
    f->show();
    // The whole screen's rectangle, not the part left free by panels. On a screen 800 wide, a
    // frame of 400 starts at (800 - 400) / 2 = 200. On one 300 wide the half difference is -50,
    // and max keeps the window at the screen's left edge instead of beyond it.
    const QRect screen = f->screen()->geometry();
    EXPECT_EQ(f->frameGeometry().topLeft(),
              QPoint(screen.x() + std::max(0, (screen.width() - f->frameGeometry().width()) / 2),
                     screen.y() + std::max(0, (screen.height() - f->frameGeometry().height()) / 2)));
}

TEST_F(Window, LayoutFollowsTheWindowSize)
{
    TForm1 *f = start();
    f->show();
    EXPECT_EQ(f->ListBox1->geometry(), QRect(15, 60, 345, 280));
    EXPECT_EQ(f->Edit1->geometry(), QRect(144, 13, 176, 21));
    EXPECT_EQ(f->Button_Paste->pos(), QPoint(330, 10));
    // Copies taken before the resizing, to show afterwards that these two buttons neither moved
    // nor grew.
    const QRect button1 = f->Button1->geometry(), go = f->Go->geometry();

    EXPECT_EQ(f->frameGeometry().size(), QSize(400, 400));

    // 200 wider: the list and the field grow by 200, the paste button moves along.
    f->resize(f->width() + 200, f->height());
    // The wait is on the list's width because the layout may follow the resize later; the other
    // widgets are checked once the list has its new size. The numbers: 345 + 200 = 545, 176 + 200
    // = 376, and 330 + 200 = 530 for the paste button, which keeps its gap of 10 to the field (144
    // + 376 = 520).
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->ListBox1->width() == 545; }, 5000));
    EXPECT_EQ(f->ListBox1->geometry(), QRect(15, 60, 545, 280));
    EXPECT_EQ(f->Edit1->width(), 376);
    EXPECT_EQ(f->Button_Paste->pos(), QPoint(530, 10));
    EXPECT_EQ(f->Button1->geometry(), button1);
    EXPECT_EQ(f->Go->geometry(), go);

    // Taller: only the list's height changes.
    f->resize(f->width(), f->height() + 250);
    // 280 + 250 = 530, while the widths stay as the first resize left them.
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->ListBox1->height() == 530; }, 5000));
    EXPECT_EQ(f->ListBox1->geometry(), QRect(15, 60, 545, 530));
    EXPECT_EQ(f->Edit1->geometry(), QRect(144, 13, 376, 21));
    EXPECT_EQ(f->Button_Paste->pos(), QPoint(530, 10));
}

TEST_F(Window, EnterSearchesTheDefaultListAndIsSwallowed)
{
    files_.write("dict.txt", "Silent\nenlist\nother\nSILENT\n");
    TForm1 *f = start();
    // Counts the Enter keys that get through to the field. The window has to take the key before
    // QLineEdit handles it, so the count stays 0 even though the search runs.
    QSignalSpy returns(f->Edit1, &QLineEdit::returnPressed);
    typeWord("Listen");
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    // Read straight after the key: the search runs inside the key's handling and is finished when
    // keyClick returns. "Silent" and "SILENT" become one entry, and "other" has the wrong letters.
    EXPECT_EQ(lines(), QStringList({"enlist", "silent"}));
    EXPECT_EQ(f->windowTitle(), "dict.txt");
    EXPECT_TRUE(f->listModel()->isSorted());
    EXPECT_EQ(returns.count(), 0);
    QTest::keyClick(f->Edit1, Qt::Key_Enter); // the keypad's Enter
    EXPECT_EQ(lines(), QStringList({"enlist", "silent"}));
    EXPECT_EQ(returns.count(), 0);
}

// The counterpart of the test above: with no word list there is nothing to search, so the key is
// passed on and the field reports it once, while the list and the caption stay as they were at
// start.
TEST_F(Window, EnterWithoutAWordListReachesTheField)
{
    TForm1 *f = start();
    QSignalSpy returns(f->Edit1, &QLineEdit::returnPressed);
    typeWord("listen");
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(lines(), kInfoLines);
    EXPECT_EQ(f->windowTitle(), "The Quorvella Team");
}

TEST_F(Window, OpenWithAnEmptyFieldOnlyEnablesGo)
{
    const QString list = files_.write("words.txt", "silent\n");
    TForm1 *f = start();
    ASSERT_FALSE(f->Go->isEnabled());
    whenModal<QFileDialog>([&](QFileDialog *d) {
        QStringList shown;
        if (QComboBox *types = d->findChild<QComboBox *>("fileTypeCombo")) {
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
        }
        // The texts and their order both matter: other tests pick a filter by its position. If the
        // box of types isn't found, shown stays empty and the comparison fails.
        EXPECT_EQ(shown, QStringList({"*.txt", "*.*", "HTM,HTML"}));
        typeAndConfirm(d, list);
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_TRUE(f->Go->isEnabled());
    // A chosen list is kept by its full path, unlike the default one, which is known simply as
    // "dict.txt". The caption takes the same text once a search runs.
    EXPECT_EQ(f->wordList(), list);
    EXPECT_EQ(lines(), kInfoLines);

    typeWord("listen");
    QTest::mouseClick(f->Go, Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList({"silent"}));
    EXPECT_EQ(f->windowTitle(), list);
}

TEST_F(Window, OpenWithAWordSearchesAtOnceAndKeepsTheFilter)
{
    const QString list = files_.write("words.txt", "silent\ntinsel\n");
    TForm1 *f = start();
    typeWord("listen");
    whenModal<QFileDialog>([&](QFileDialog *d) {
        // Filter 2 is "HTM,HTML", which words.txt does not match. The filter decides what the
        // dialog lists, not which name may be typed, so the file is still taken and searched.
        d->selectNameFilter(d->nameFilters().at(2));
        typeAndConfirm(d, list);
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList({"silent", "tinsel"}));

    // Cancelled: the word list stays, and the next dialog shows the last confirmed filter.
    QString filterShown, fileShown;
    whenModal<QFileDialog>([&](QFileDialog *d) {
        // Both are read before the filter is changed, so they tell what the dialog opened with:
        // the filter and the file confirmed the time before.
        filterShown = d->selectedNameFilter();
        fileShown = d->selectedFiles().value(0);
        d->selectNameFilter(d->nameFilters().at(0));
        d->reject();
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(filterShown, "HTM,HTML");
    EXPECT_EQ(fileShown, list);
    EXPECT_EQ(f->wordList(), list);
}

// What each choice of the Open dialog lists, by its patterns: of a folder of
// sample files, the names the dialog's list shows.
struct FilterCase
{
    const char *name;
    const char *shown; // the choice as the dialog's list of types shows it
    // May be given in any order, as the test sorts it before comparing.
    QStringList listed;
};

void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

// Names a pattern might wrongly take or leave out: other letter case, no dot,
// a second extension, extensions that only begin or end alike.
const QStringList kSampleFiles
    = {"words.txt",  "LIST.TXT",   "words.txt.bak", "notes.text", "README",     "page.htm", "page.html",
       "page.shtml", "page.dhtml", "INDEX.HTML",    "page.xhtml", "page.htmls", "style.css"};

// Takes a copy, so the caller's list keeps its order. The sort is case sensitive and puts capitals
// first, "LIST.TXT" before "words.txt", whatever order the dialog shows; what counts is that both
// sides of a comparison go through it.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// The names a file view lists in the folder it shows.
QStringList listedNames(const QAbstractItemView &view)
{
    QStringList names;
    // The model holds more than the folder on show, so rows are counted and read below the view's
    // root index. Column 0 holds the name.
    const QAbstractItemModel *model = view.model();
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row)
        names << model->index(row, 0, view.rootIndex()).data().toString();
    return sorted(names);
}

// WithParamInterface instead of TestWithParam, because Window already brings in the test base
// class and a second one would make the fixture ambiguous. The other parameterized fixtures below
// are built alike.
class OpenDialogFilter : public Window, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(OpenDialogFilter, ListsTheFilesItsPatternsMatch)
{
    // Written before the dialog opens, so that its first reading of the folder can already find
    // them all.
    for (const QString &name : kSampleFiles)
        files_.write(name, "silent\n");
    TForm1 *f = start();
    const QStringList expected = sorted(GetParam().listed);
    QString selected;
    QStringList listed;
    whenModal<QFileDialog>([&](QFileDialog *d) {
        const auto *types = d->findChild<QComboBox *>("fileTypeCombo");
        const auto *view = d->findChild<QAbstractItemView *>("listView");
        if (types && view) {
            // The shown text is turned into a position, and that into the filter's name. If the
            // text isn't there, findText gives -1 and value(-1) an empty string, not an
            // out-of-range access; the check of selected then fails.
            d->selectNameFilter(d->nameFilters().value(types->findText(GetParam().shown)));
            selected = d->selectedNameFilter();
            // The dialog reads the folder on another thread; a list that never
            // comes out as expected is shown below as it last stood.
            static_cast<void>(QTest::qWaitFor([&] { return (listed = listedNames(*view)) == expected; }, 5000));
        } else {
            ADD_FAILURE() << "no list of types or of files in the dialog";
        }
        // Reached on both branches: until the dialog is closed, the click that opened it doesn't
        // return.
        d->reject();
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(selected, GetParam().shown);
    // As text, so that a failure names the files.
    EXPECT_EQ(listed.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

// What the samples tell apart: "*.txt" ignores letter case but leaves out words.txt.bak and
// notes.text; "*.*" takes README too, which has no dot; "HTM,HTML" takes .shtml and .dhtml but
// neither .xhtml nor .htmls.
INSTANTIATE_TEST_SUITE_P(
    Choices, OpenDialogFilter,
    ::testing::Values(FilterCase{"Txt", "*.txt", {"words.txt", "LIST.TXT"}},
                      FilterCase{"EveryFile", "*.*", kSampleFiles},
                      FilterCase{
                          "Html", "HTM,HTML", {"page.htm", "page.html", "page.shtml", "page.dhtml", "INDEX.HTML"}}),
    [](const ::testing::TestParamInfo<FilterCase> &info) { return std::string(info.param.name); });

// A search's steps as the window shows them: the inputs go off, the caption
// names the list, and the list is emptied before the results come, sorted;
// the inputs come back on after.
TEST_F(Window, ASearchShowsItsStepsInOrder)
{
    files_.write("dict.txt", "Silent\nlisten\nSILENT\ntinsel\nother\nenlist\n");
    TForm1 *f = start();
    typeWord("Listen");
    QStringList steps;
    // The model's reset signal is the moment to look, since it comes in the middle of the search,
    // while the click below hasn't returned yet.
    QObject::connect(f->listModel(), &QAbstractItemModel::modelReset, f, [&] {
        // "on" if even one of the three is enabled, so a step reading "off" proves that all three
        // are disabled.
        const bool inputs = f->Go->isEnabled() || f->Button1->isEnabled() || f->Edit1->isEnabled();
        steps << QStringLiteral("inputs %1, caption %2, %3 rows")
                     .arg(inputs ? "on" : "off", f->windowTitle())
                     .arg(f->listModel()->rowCount());
    });
    QTest::mouseClick(f->Go, Qt::LeftButton);
    // Several resets in the same state count as one step, so the test doesn't fix how often the
    // model is reset, only which states are seen and in what order they first appear.
    steps.removeDuplicates();
    const QString caption = f->wordList();
    EXPECT_EQ(steps, QStringList({"inputs off, caption " + caption + ", 0 rows",
                                  "inputs off, caption " + caption + ", 4 rows"}));
    EXPECT_EQ(lines(), QStringList({"enlist", "listen", "silent", "tinsel"}));
    EXPECT_TRUE(f->listModel()->isSorted());
    EXPECT_TRUE(f->Go->isEnabled() && f->Button1->isEnabled() && f->Edit1->isEnabled());
}

TEST_F(Window, MissingFileShowsTheErrorAndLeavesTheWindowUsable)
{
    TForm1 *f = start();
    typeWord("word");
    // Both watchers are armed before the one click, because it returns only after the file dialog
    // and the error box that follows it have closed. Each waits for its own type of window.
    whenModal<QFileDialog>([&](QFileDialog *d) { typeAndConfirm(d, files_.path("missing.txt")); });
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        // Copied out while the box exists; the checks after the click can't reach it any more.
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->accept();
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(text,
              QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(files_.path("missing.txt")));
    EXPECT_EQ(title, "Quorvella");
    EXPECT_EQ(icon, QMessageBox::Critical);
    // The information text is gone and the caption names the missing file: the window prepares for
    // the search before the file is opened, and a failure doesn't undo that. The inputs, though,
    // must come back on.
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(f->windowTitle(), files_.path("missing.txt"));
    EXPECT_TRUE(f->Go->isEnabled());
    EXPECT_TRUE(f->Button1->isEnabled());
    EXPECT_TRUE(f->Edit1->isEnabled());
}

TEST_F(Window, CopyLineTakesOnlyTheFocusedLine)
{
    files_.write("dict.txt", "abc\nbca\ncab\nacb\n");
    TForm1 *f = start();
    typeWord("abc");
    QTest::mouseClick(f->Go, Qt::LeftButton);
    ASSERT_EQ(lines(), QStringList({"abc", "acb", "bca", "cab"}));
    QItemSelectionModel *sel = f->ListBox1->selectionModel();
    const QAbstractItemModel *m = f->ListBox1->model();
    // Rows 0 to 2 are selected, then row 1 is made current with NoUpdate, which leaves the
    // selection alone. A copy that went by the selection would give three lines; the expected
    // "acb" is row 1 only, with no line end.
    sel->select(QItemSelection(m->index(0, 0), m->index(2, 0)), QItemSelectionModel::ClearAndSelect);
    sel->setCurrentIndex(m->index(1, 0), QItemSelectionModel::NoUpdate);
    QGuiApplication::clipboard()->clear();
    f->Copy1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "acb");
}

TEST_F(Window, CopyLineWithNoCurrentLineDoesNothing)
{
    TForm1 *f = start();
    // Known text instead of an empty clipboard, so that a command that wrongly copied an empty
    // line would be noticed.
    QGuiApplication::clipboard()->setText("kept");
    f->Copy1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(Window, CopyAllRightAfterStartUp)
{
    TForm1 *f = start();
    f->CopyAll1->trigger();
    // Each line is followed by CR LF, the last one included: two lines "a" and "b" would give
    // "a\r\nb\r\n".
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kInfoLines.join("\r\n") + "\r\n");
}

TEST_F(Window, CopyAllOfAnEmptyListIsEmpty)
{
    files_.write("dict.txt", "abc\n");
    TForm1 *f = start();
    typeWord("zzz");
    QTest::mouseClick(f->Go, Qt::LeftButton);
    // The old text must be replaced: copying an empty list empties the clipboard, whereas "Copy
    // Line" without a current line leaves it alone.
    QGuiApplication::clipboard()->setText("old");
    f->CopyAll1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST_F(Window, PasteReplacesTheFieldUpToTheFirstNul)
{
    TForm1 *f = start();
    typeWord("old text");
    // QString carries the NUL along as an ordinary character, so the clipboard really holds eight
    // characters and the cut after "new" is the window's doing.
    QGuiApplication::clipboard()->setText(QStringLiteral("new") + QChar(0) + QStringLiteral("rest"));
    QTest::mouseClick(f->Button_Paste, Qt::LeftButton);
    EXPECT_EQ(f->Edit1->text(), "new");
    // An empty clipboard still replaces the field's text, here with nothing.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(f->Button_Paste, Qt::LeftButton);
    EXPECT_EQ(f->Edit1->text(), "");
}

TEST_F(Window, ClosingDuringASearchWaitsForItsEnd)
{
    // Long enough that the search hands control to the window several times.
    std::string many;
    // Six million bytes of text, yet each line is the same word and matches "?", so the result is
    // the single entry "a" and only the reading takes long.
    for (int i = 0; i < 3'000'000; ++i)
        many += "a\n";
    files_.write("dict.txt", many);
    TForm1 *f = start();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    typeWord("?");
    bool ran = false, visibleAfterClose = false, inputsOff = false, pasteOn = false;
    // A timer of 0 ms fires as soon as events are handled. The click doesn't return before the
    // search is over, so the lambda can run meanwhile only if the search yields; finding the
    // inputs off shows that it did.
    QTimer::singleShot(0, f, [&] {
        ran = true;
        inputsOff = !f->Go->isEnabled() && !f->Button1->isEnabled() && !f->Edit1->isEnabled();
        pasteOn = f->Button_Paste->isEnabled();
        // The close is put off, not lost: the window is still visible right after it, the search
        // of an ordinary file goes on to its result, and only then does the window disappear.
        f->close();
        visibleAfterClose = f->isVisible();
    });
    QTest::mouseClick(f->Go, Qt::LeftButton);
    ASSERT_TRUE(ran) << "the search never yielded";
    EXPECT_TRUE(inputsOff);
    EXPECT_TRUE(pasteOn);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(lines(), QStringList({"a"}));
    EXPECT_FALSE(f->isVisible());
}

TEST_F(Window, EveryControlHasANameAndDescriptionForScreenReaders)
{
    files_.write("dict.txt", "silent\n");
    TForm1 *f = start();
    // The window is named by its caption, as window lists and screen readers show it.
    const QList<QWidget *> controls{f, f->Button1, f->Go, f->Edit1, f->Button_Paste, f->ListBox1};
    // Paired with controls by position, so the two lists have to be changed together.
    const QStringList names{"The Quorvella Team", "Open", "Go", "Word", "Paste word", "Results"};
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(controls[i]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), names[i]);
        EXPECT_FALSE(a->text(QAccessible::Description).isEmpty()) << names[i].toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f)->role(), QAccessible::Window);
    typeWord("listen");
    QTest::mouseClick(f->Go, Qt::LeftButton);
    // The name isn't fixed at start: it follows the caption, which a search sets to the word list.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(f)->text(QAccessible::Name), "dict.txt");
}

TEST_F(Window, KeyboardContextMenuRequestOpensTheListsMenu)
{
    TForm1 *f = start();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    // What the X11 platform makes of the menu key (the real key is pressed in
    // the Xvfb session test).
    const QPoint at(5, 5);
    // Sent straight to the viewport, the widget that receives a scroll area's input events. The
    // event needs the global position as well, since a menu is placed in screen coordinates.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, f->ListBox1->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f->ListBox1->viewport(), &request);
    // The menu has to open without blocking: the test goes on once sendEvent returns and then
    // waits for it to show.
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->PopupMenu1->isVisible(); }, 5000));
    EXPECT_EQ(f->PopupMenu1->actions(), (QList<QAction *>{f->Copy1, f->CopyAll1}));
    f->PopupMenu1->close();
}

TEST_F(Window, TheFocusComesBackAfterASearchSoTheNextWordCanBeTyped)
{
    files_.write("dict.txt", "silent\nenlist\nsaint\nstain\nother\n");
    TForm1 *f = start();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->Edit1->hasFocus(); }, 5000));
    // Typed the way a person types: at whatever has the focus.
    auto type = [](const QString &keys) { QTest::keyClicks(QApplication::focusWidget(), keys); };
    type("listen");
    // A search disables the field, and Qt takes the focus from a widget that is disabled. The
    // window must therefore give it back, or the keys sent to the focus widget below would not
    // reach the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(lines(), QStringList({"enlist", "silent"}));
    EXPECT_TRUE(f->Edit1->hasFocus());
    // Selects the old word so that typing replaces it; otherwise the field would hold
    // "listensatin" and nothing would match.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    type("satin");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(lines(), QStringList({"saint", "stain"}));
    EXPECT_TRUE(f->Edit1->hasFocus());

    // Started from the "Go" button, the focus goes back to the button.
    f->Go->setFocus();
    // Space presses the focused button. The field still holds "satin", so the same results come
    // again and only the focus is in question.
    QTest::keyClick(f->Go, Qt::Key_Space);
    EXPECT_EQ(lines(), QStringList({"saint", "stain"}));
    EXPECT_TRUE(f->Go->hasFocus());
}

TEST_F(Window, RightButtonOpensTheMenuWithoutMovingTheFocusLineOrSelection)
{
    files_.write("dict.txt", "abc\nbca\ncab\nacb\n");
    TForm1 *f = start();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    typeWord("abc");
    QTest::mouseClick(f->Go, Qt::LeftButton);
    ASSERT_EQ(lines(), QStringList({"abc", "acb", "bca", "cab"}));
    QWidget *viewport = f->ListBox1->viewport();
    const QAbstractItemModel *m = f->ListBox1->model();
    // Works out the place from the row each time, so the clicks don't depend on the font or the
    // height of a line.
    auto centre = [f, m](int row) { return f->ListBox1->visualRect(m->index(row, 0)).center(); };

    // Makes row 1, "acb", both current and selected; the right button is then used on row 3,
    // "cab", so any move of the focus line or the selection shows.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, centre(1));
    ASSERT_EQ(f->ListBox1->currentIndex().row(), 1);
    // Qt's test clicks carry no context-menu request; the platform sends it after the press.
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, centre(3));
    QContextMenuEvent request(QContextMenuEvent::Mouse, centre(3), viewport->mapToGlobal(centre(3)));
    QApplication::sendEvent(viewport, &request);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, centre(3));
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->PopupMenu1->isVisible(); }, 5000));
    f->PopupMenu1->close();
    EXPECT_EQ(f->ListBox1->currentIndex().row(), 1);
    EXPECT_EQ(f->ListBox1->selectionModel()->selectedRows(), QModelIndexList({m->index(1, 0)}));

    QGuiApplication::clipboard()->clear();
    // The command goes by the focus line, so it copies "acb" and not the line under the mouse.
    f->Copy1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "acb");
}

TEST_F(Window, LongLinesAreCutAtTheListsEdgeNotElided)
{
    TForm1 *f = start();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    const QFontMetrics metrics(f->ListBox1->font());
    const int room = f->ListBox1->viewport()->width();
    // Two lines alike up to a little before the list's edge, different after
    // it. Cut at the edge, they show their difference; elided, both would
    // show the same letters and "...".
    QString alike;
    // Adds letters until one more would come within 8 pixels of the edge. The common part thus
    // ends close enough to the edge that the dots of an elided line would cover the point where
    // the two lines begin to differ.
    while (metrics.horizontalAdvance(alike + u'm') < room - 8)
        alike += u'm';
    f->listModel()->clear();
    f->listModel()->addLine(alike + QStringLiteral("aaaaaaaaaaaaaaaaaaaa"));
    f->listModel()->addLine(alike + QStringLiteral("oooooooooooooooooooo"));
    const QRect first = f->ListBox1->visualRect(f->listModel()->index(0, 0));
    const QRect second = f->ListBox1->visualRect(f->listModel()->index(1, 0));
    const QImage shot = f->ListBox1->viewport()->grab().toImage();
    // The grabbed image is measured in device pixels, the view's rectangles in logical ones. At a
    // ratio of 2, a row of 100 by 15 is 200 by 30 in the image, so positions and sizes are both
    // multiplied.
    const qreal ratio = shot.devicePixelRatio();
    const QSize row(qRound(room * ratio), qRound(first.height() * ratio));
    EXPECT_NE(shot.copy(QRect(first.topLeft() * ratio, row)), shot.copy(QRect(second.topLeft() * ratio, row)));
    EXPECT_FALSE(f->ListBox1->horizontalScrollBar()->isVisible());
}

TEST_F(Window, OpenDialogReadsAndWritesNoSettings)
{
    // Settings Qt's dialog would otherwise find, in the user's configuration folder.
    TempFiles config;
    const std::string seeded = "[FileDialog]\nhistory=file:///seeded\nviewMode=List\n";
    config.write("QtProject.conf", seeded);
    // Set before the window starts, so that settings looked up from here on would be found in the
    // seeded folder.
    qputenv("XDG_CONFIG_HOME", config.path("").toLocal8Bit());
    const QString list = files_.write("words.txt", "silent\n");
    TForm1 *f = start();
    whenModal<QFileDialog>([&](QFileDialog *d) {
        // Had the seeded file been read, its history would list /seeded and its view mode would be
        // List; Detail shows that neither was taken over.
        EXPECT_FALSE(d->history().contains("/seeded"));
        EXPECT_EQ(d->viewMode(), QFileDialog::Detail);
        // A changed view and a confirmed file give a dialog that saves its state something new to
        // write.
        d->setViewMode(QFileDialog::List);
        typeAndConfirm(d, list);
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(f->wordList(), list);
    // Deleted before the folder is examined, because Qt's file dialog saves its settings when it
    // is destroyed, and the form's dialog has to be gone for that to show.
    delete form_;
    form_ = nullptr;
    qunsetenv("XDG_CONFIG_HOME");
    QStringList there;
    // Hidden files and subfolders are listed too, so a lock file or another settings file left
    // anywhere below the folder would also fail the test.
    for (QDirIterator it(config.path(""), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        there << it.next();
    EXPECT_EQ(there, QStringList({config.path("QtProject.conf")}));
    QFile kept(config.path("QtProject.conf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), seeded);
}

// The sizes the program's icon ships at (data/icons/hicolor/<n>x<n>/apps).
QList<int> shippedIconSizes()
{
    const QDir hicolor(QStringLiteral(QUORVELLA_TESTS_DIR "/../data/icons/hicolor"));
    // \1 repeats the first number, so "48x48" matches with 48 captured, while "48x32" or a name
    // without numbers doesn't.
    const QRegularExpression square(QStringLiteral("^(\\d+)x\\1$"));
    QList<int> sizes;
    for (const QString &dir : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = square.match(dir);
        if (m.hasMatch() && hicolor.exists(dir + QStringLiteral("/apps/org.quorvella.Quorvella.png")))
            sizes << m.captured(1).toInt();
    }
    // entryList sorts by name, which puts "128x128" before "16x16". The sizes are compared in
    // order with the icon's, so they are sorted as numbers.
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

// Only the test's own icon themes are searched, and `name` is the theme in
// use; the desktop's settings come back afterwards.
class OwnIconThemes
{
public:
    OwnIconThemes(const QString &folder, const QString &name)
    {
        // These settings belong to the whole process, so the object must live as long as the test
        // looks up icons, and no second one should be active beside it.
        QIcon::setThemeSearchPaths({folder});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(name);
    }
    ~OwnIconThemes()
    {
        QIcon::setThemeSearchPaths(paths_);
        QIcon::setFallbackSearchPaths(fallback_);
        QIcon::setThemeName(name_);
    }
    // A copy would put the old settings back when it was destroyed, while the original was still
    // in use.
    OwnIconThemes(const OwnIconThemes &) = delete;
    OwnIconThemes &operator=(const OwnIconThemes &) = delete;

private:
    // Members are initialized before the constructor's body runs, so these hold the settings as
    // they were before the body replaces them.
    const QStringList paths_ = QIcon::themeSearchPaths(), fallback_ = QIcon::fallbackSearchPaths();
    const QString name_ = QIcon::themeName();
};

// The window's icon with and without an icon theme that holds the program's
// icon. What is checked is which icon is set and at which sizes, not pixels:
// those depend on the processor's image conversions.
struct IconCase
{
    const char *name;
    // If false, the theme exists and is in use but lacks the icon, so the window has to fall back
    // on its own copy.
    bool themeHasIcon;
};

void PrintTo(const IconCase &c, std::ostream *os) { *os << c.name; }

class WindowIcon : public Window, public ::testing::WithParamInterface<IconCase>
{
};

TEST_P(WindowIcon, IsTheThemesElseTheBuiltInCopyAtEveryShippedSize)
{
    const QList<int> shipped = shippedIconSizes();
    ASSERT_FALSE(shipped.isEmpty());
    // The theme's icon comes at a size the program does not ship, so the two cannot be mistaken.
    constexpr int kThemeSize = 22;
    // The same 22 is written out in the theme's folder name and in index.theme, so all of them
    // must be changed together if the program ever ships that size.
    ASSERT_FALSE(shipped.contains(kThemeSize));
    TempFiles themes;
    ASSERT_TRUE(QDir(themes.path("")).mkpath(QStringLiteral("test/22x22/apps")));
    themes.write("test/index.theme",
                 "[Icon Theme]\nName=Test\nDirectories=22x22/apps\n\n"
                 "[22x22/apps]\nSize=22\nType=Fixed\n");
    if (GetParam().themeHasIcon) {
        QImage drawn(kThemeSize, kThemeSize, QImage::Format_ARGB32);
        drawn.fill(Qt::darkCyan);
        ASSERT_TRUE(drawn.save(themes.path("test/22x22/apps/org.quorvella.Quorvella.png")));
    }
    // Declared after themes, so it is destroyed first and the search paths are restored before the
    // object that holds the folder goes. The theme is complete on disk by now, ready for the first
    // lookup.
    const OwnIconThemes only(themes.path(""), QStringLiteral("test"));

    TForm1 *f = start();
    const QIcon icon = f->windowIcon();
    ASSERT_FALSE(icon.isNull());
    if (GetParam().themeHasIcon) {
        // An icon taken from a theme keeps the name it was looked up by, while one put together
        // from pictures has none. The name thus tells which of the two the window uses.
        EXPECT_EQ(icon.name(), "org.quorvella.Quorvella");
        EXPECT_EQ(icon.availableSizes(), QList<QSize>({QSize(kThemeSize, kThemeSize)}));
        return;
    }
    EXPECT_TRUE(icon.name().isEmpty()) << icon.name().toStdString();
    QList<QSize> sizes;
    for (int n : shipped)
        sizes << QSize(n, n);
    EXPECT_EQ(icon.availableSizes(), sizes);
    for (int n : shipped) {
        // Asking for a shipped size must give just that size, which shows that a picture of its
        // own is there and not the nearest one scaled down.
        EXPECT_EQ(icon.actualSize(QSize(n, n)), QSize(n, n)) << n;
        // The copy built in is the file that ships, byte for byte.
        const QString name = QStringLiteral("%1x%1/apps/org.quorvella.Quorvella.png").arg(n);
        QFile builtIn(QStringLiteral(":/hicolor/") + name);
        QFile file(QStringLiteral(QUORVELLA_TESTS_DIR "/../data/icons/hicolor/") + name);
        ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly)) << n;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << n;
        EXPECT_EQ(builtIn.readAll(), file.readAll()) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, WindowIcon,
                         ::testing::Values(IconCase{"ThemeWithoutTheIcon", false}, IconCase{"ThemeWithTheIcon", true}),
                         [](const ::testing::TestParamInfo<IconCase> &info) { return std::string(info.param.name); });

// Enter with the modifier keys held: alone or with Shift it searches; with
// Ctrl or Alt it does not (the old platform gave those other codes).
struct EnterCase
{
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool searches;
};

// Cases show by name in test lists and failures, not as bytes.
void PrintTo(const EnterCase &c, std::ostream *os) { *os << c.name; }

class EnterKey : public Window, public ::testing::WithParamInterface<EnterCase>
{
};

TEST_P(EnterKey, SearchesOnlyAloneOrWithShift)
{
    files_.write("dict.txt", "silent\n");
    TForm1 *f = start();
    typeWord("listen");
    // dict.txt exists and the word has a match, so if the information text is still there
    // afterwards, the modifiers alone kept the search from running. The field's text must be
    // untouched either way.
    QTest::keyClick(f->Edit1, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(lines(), GetParam().searches ? QStringList({"silent"}) : kInfoLines);
    EXPECT_EQ(f->Edit1->text(), "listen");
}

// Qt marks keypad keys with KeypadModifier, so that bit must not count as a held key: keypad Enter
// searches, alone and with Shift. Shift doesn't make up for Ctrl either, as CtrlShiftReturn shows.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, EnterKey,
    ::testing::Values(EnterCase{"Return", Qt::Key_Return, Qt::NoModifier, true},
                      EnterCase{"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier, true},
                      EnterCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
                      EnterCase{"ShiftKeypadEnter", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, true},
                      EnterCase{"CtrlReturn", Qt::Key_Return, Qt::ControlModifier, false},
                      EnterCase{"CtrlKeypadEnter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, false},
                      EnterCase{"AltReturn", Qt::Key_Return, Qt::AltModifier, false},
                      EnterCase{"CtrlShiftReturn", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, false}),
    [](const ::testing::TestParamInfo<EnterCase> &info) { return std::string(info.param.name); });

// What "<=" makes of the clipboard's text: up to the first NUL, then up to
// the first line end, as a one-line field takes pasted text.
struct PasteCase
{
    const char *name;
    QString clipboard;
    QString field;
};

void PrintTo(const PasteCase &c, std::ostream *os) { *os << c.name; }

class Paste : public Window, public ::testing::WithParamInterface<PasteCase>
{
};

TEST_P(Paste, TakesTheFirstLineUpToANul)
{
    TForm1 *f = start();
    // Gives the field something to lose, so the cases that expect an empty field prove that it was
    // cleared.
    typeWord("old text");
    QGuiApplication::clipboard()->setText(GetParam().clipboard);
    QTest::mouseClick(f->Button_Paste, Qt::LeftButton);
    EXPECT_EQ(f->Edit1->text(), GetParam().field);
}

// For "ab", NUL, "c\nd" the NUL comes first and "ab" is left. "enlist\r\nlisten\r\n", the form
// "Copy All" produces, gives "enlist". A lone CR ends a line too, and a line end at the very start
// leaves nothing. Spaces and tabs are not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Clipboard, Paste,
    ::testing::Values(PasteCase{"PlainWord", "listen", "listen"}, PasteCase{"FromATerminal", "listen\n", "listen"},
                      PasteCase{"CopyAllOfResults", "enlist\r\nlisten\r\n", "enlist"},
                      PasteCase{"OldMacLineEnd", "listen\rtinsel", "listen"}, PasteCase{"LineEndFirst", "\nlisten", ""},
                      PasteCase{"NulBeforeLineEnd", QStringLiteral("ab") + QChar(0) + QStringLiteral("c\nd"), "ab"},
                      PasteCase{"NulFirst", QChar(0) + QStringLiteral("listen\nx"), ""},
                      PasteCase{"SpacesKept", " two words\t", " two words\t"}, PasteCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<PasteCase> &info) { return std::string(info.param.name); });

// Files dragged onto the window: one local file is taken as if chosen with
// "Open"; anything else is refused.
struct DropCase
{
    const char *name;
    bool onField; // dropped on the entry field rather than the list
    bool wordTyped;
    int files; // how many files are dragged
    bool folder; // a folder rather than a file
    bool accepted;
};

void PrintTo(const DropCase &c, std::ostream *os) { *os << c.name; }

class DropFile : public Window, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(DropFile, ActsAsChoosingItWithOpen)
{
    const DropCase &c = GetParam();
    const QString list = files_.write("words.txt", "silent\ntinsel\n");
    files_.write("other.txt", "listen\n");
    TForm1 *f = start();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    if (c.wordTyped)
        typeWord("listen");
    // A folder takes the place of the first file, and a count of 0 leaves the list empty, so the
    // drag then carries no address at all.
    QList<QUrl> urls;
    if (c.folder)
        urls << QUrl::fromLocalFile(files_.path(""));
    else if (c.files > 0)
        urls << QUrl::fromLocalFile(list);
    if (c.files > 1)
        urls << QUrl::fromLocalFile(files_.path("other.txt"));
    // The events below only point to the data and don't own it, so it has to outlive them both.
    QMimeData data;
    data.setUrls(urls);
    // Sent to the child widget under the mouse, as in a real drag. The list receives it at its
    // viewport; the entry field would by itself take dropped text, so the window has to step in
    // there as well.
    QWidget *target = c.onField ? static_cast<QWidget *>(f->Edit1) : f->ListBox1->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_EQ(enter.isAccepted(), c.accepted);
    // A widget that refuses the drag's entry is not sent the drop, so the refused cases end here.
    if (!enter.isAccepted())
        return;
    // The drag offers copy, move and link. The window must settle on copy, since after a move the
    // source may delete its original.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Waited for, because the window may take up the file only after the drop event has returned.
    ASSERT_TRUE(QTest::qWaitFor([f, list] { return f->wordList() == list; }, 5000));
    EXPECT_TRUE(f->Go->isEnabled());
    if (c.wordTyped) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return lines() == QStringList({"silent", "tinsel"}); }, 5000));
        EXPECT_EQ(f->windowTitle(), list);
    } else {
        EXPECT_EQ(lines(), kInfoLines);
    }
    EXPECT_EQ(f->Edit1->text(), c.wordTyped ? "listen" : "");
}

INSTANTIATE_TEST_SUITE_P(Drops, DropFile,
                         ::testing::Values(DropCase{"FileWithWordSearchesAtOnce", false, true, 1, false, true},
                                           DropCase{"FileWithoutWordEnablesGo", false, false, 1, false, true},
                                           DropCase{"FileOnTheFieldIsAWordList", true, true, 1, false, true},
                                           DropCase{"FolderRefused", false, true, 1, true, false},
                                           DropCase{"TwoFilesRefused", false, true, 2, false, false},
                                           DropCase{"NoFilesRefused", true, true, 0, false, false}),
                         [](const ::testing::TestParamInfo<DropCase> &info) { return std::string(info.param.name); });

struct ReportCase
{
    QString text, shown;
};

TEST(ErrorReport, AddsAPeriodOnlyAfterCharactersAboveIt)
{
    // The last character is compared with "." (0x2E). "y" (0x79) and "/" (0x2F) lie above it and
    // get a period; "." itself and ")" (0x29) don't. An empty text has no last character and stays
    // empty.
    for (const ReportCase &c : {ReportCase{"Out of memory", "Out of memory."}, ReportCase{"Done.", "Done."},
                                ReportCase{"odd)", "odd)"}, ReportCase{"", ""}, ReportCase{"path/", "path/."}}) {
        QString shown;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            shown = box->text();
            box->accept();
        });
        // Returns only when the watcher has accepted the box, so shown is filled in by the next
        // line.
        ShowErrorReport(c.text);
        EXPECT_EQ(shown, c.shown) << c.text.toStdString();
    }
}

TEST(ErrorReport, TextCanBeSelectedAndCtrlCCopiesTheWholeBox)
{
    Qt::TextInteractionFlags flags;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        // If the label isn't found, flags keeps its empty default and the check for selectable
        // text fails.
        if (const auto *label = box->findChild<QLabel *>("qt_msgbox_label"))
            flags = label->textInteractionFlags();
        // The key goes to the box and not to the label, so what is copied is the whole box with
        // its title and button, not a selected piece of the text.
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        box->accept();
    });
    QGuiApplication::clipboard()->setText("old");
    ShowErrorReport("Cannot open file \"/x/dict.txt\". No such file or directory");
    EXPECT_TRUE(flags.testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "---------------------------\r\n"
              "Quorvella\r\n"
              "---------------------------\r\n"
              "Cannot open file \"/x/dict.txt\". No such file or directory.\r\n"
              "---------------------------\r\n"
              "OK   \r\n"
              "---------------------------\r\n");
}

TEST(ErrorReport, FailuresOfHandlersAreReportedNotThrown)
{
    QString shown;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->text();
        box->accept();
    });
    EXPECT_FALSE(RunReportingErrors([] { throw std::bad_alloc(); }));
    // Whatever the handler throws must end here as a box and a false result: an exception must not
    // travel on through Qt's event handling.
    EXPECT_EQ(shown, "Out of memory.");
    // No watcher is armed for this call, so a handler that succeeds must open no box; one would
    // stay open with nothing to close it.
    EXPECT_TRUE(RunReportingErrors([] {}));
}

} // namespace
