// The real main window, headless: start-up, layout, commands and errors.
#include "listmodel.h"
#include "main.h"
#include "testutil.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace quorvella::test;

namespace {

const QStringList kInfoLines = {
    "Quorvella by The Quorvella Team",
    "A search of words in a text file",
    "combined of all the letters of the entered word.",
    "",
    "25 August 2020   Version 1.1",
    "",
    "How to use it:",
    "Open a dictionary file (format: one word per line) and type a word.",
    "By deafult the program opens dict.txt file located in the program folder.",
    "",
    "You can use question marks ? to use them as a mask",
    "",
    "Examples:",
    "zerosd??",
    "",
    "Result:",
    "iodizers",
    "odorizes",
};

// Acts on the next modal window as soon as it is open (the dialog's own event
// loop runs the timer), instead of sleeping for it.
template <class W>
void whenModal(std::function<void(W *)> act)
{
    auto *timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(10000);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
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
    auto *name = d->findChild<QLineEdit *>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(path);
    QTest::keyClick(name, Qt::Key_Return);
}

// A fresh working folder and window for each test; "dict.txt" is made by the test.
class Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(files_.path("")));
    }
    void TearDown() override
    {
        delete form_;
        QDir::setCurrent(saved_);
    }
    TForm1 *start()
    {
        form_ = new TForm1;
        return form_;
    }
    QStringList lines() const { return form_->listModel()->lines(); }
    void typeWord(const QString &w)
    {
        form_->Edit1->clear();
        QTest::keyClicks(form_->Edit1, w);
    }

    TempFiles files_;
    QString saved_;
    TForm1 *form_ = nullptr;
};

TEST_F(Window, StartsWithInformationTextAndDefaultList)
{
    files_.write("dict.txt", "silent\n");
    TForm1 *f = start();
    EXPECT_EQ(Form1, f);
    EXPECT_EQ(f->windowTitle(), "The Quorvella Team");
    EXPECT_EQ(lines(), kInfoLines);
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
    for (bool folder : {false, true}) {
        if (folder) {
            ASSERT_TRUE(QDir().mkdir("dict.txt"));
        }
        TForm1 *f = start();
        EXPECT_FALSE(f->Go->isEnabled()) << "folder: " << folder;
        EXPECT_TRUE(f->wordList().isEmpty());
        delete form_;
        form_ = nullptr;
    }
}

TEST_F(Window, FocusStartsInTheEntryFieldAndTabFollowsTheDesign)
{
    files_.write("dict.txt", "silent\n");
    TForm1 *f = start();
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->Edit1->hasFocus(); }, 5000));
    QList<QWidget *> order;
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
    const QRect button1 = f->Button1->geometry(), go = f->Go->geometry();

    EXPECT_EQ(f->frameGeometry().size(), QSize(400, 400));

    // 200 wider: the list and the field grow by 200, the paste button moves along.
    f->resize(f->width() + 200, f->height());
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->ListBox1->width() == 545; }, 5000));
    EXPECT_EQ(f->ListBox1->geometry(), QRect(15, 60, 545, 280));
    EXPECT_EQ(f->Edit1->width(), 376);
    EXPECT_EQ(f->Button_Paste->pos(), QPoint(530, 10));
    EXPECT_EQ(f->Button1->geometry(), button1);
    EXPECT_EQ(f->Go->geometry(), go);

    // Taller: only the list's height changes.
    f->resize(f->width(), f->height() + 250);
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->ListBox1->height() == 530; }, 5000));
    EXPECT_EQ(f->ListBox1->geometry(), QRect(15, 60, 545, 530));
    EXPECT_EQ(f->Edit1->geometry(), QRect(144, 13, 376, 21));
    EXPECT_EQ(f->Button_Paste->pos(), QPoint(530, 10));
}

TEST_F(Window, EnterSearchesTheDefaultListAndIsSwallowed)
{
    files_.write("dict.txt", "Silent\nenlist\nother\nSILENT\n");
    TForm1 *f = start();
    QSignalSpy returns(f->Edit1, &QLineEdit::returnPressed);
    typeWord("Listen");
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    EXPECT_EQ(lines(), QStringList({"enlist", "silent"}));
    EXPECT_EQ(f->windowTitle(), "dict.txt");
    EXPECT_TRUE(f->listModel()->isSorted());
    EXPECT_EQ(returns.count(), 0);
    QTest::keyClick(f->Edit1, Qt::Key_Enter); // the keypad's Enter
    EXPECT_EQ(lines(), QStringList({"enlist", "silent"}));
    EXPECT_EQ(returns.count(), 0);
}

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
        EXPECT_EQ(shown, QStringList({"*.txt", "*.*", "HTM,HTML"}));
        typeAndConfirm(d, list);
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_TRUE(f->Go->isEnabled());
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
        d->selectNameFilter(d->nameFilters().at(2));
        typeAndConfirm(d, list);
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(lines(), QStringList({"silent", "tinsel"}));

    // Cancelled: the word list stays, and the next dialog shows the last confirmed filter.
    QString filterShown, fileShown;
    whenModal<QFileDialog>([&](QFileDialog *d) {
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

TEST_F(Window, MissingFileShowsTheErrorAndLeavesTheWindowUsable)
{
    TForm1 *f = start();
    typeWord("word");
    whenModal<QFileDialog>([&](QFileDialog *d) {
        typeAndConfirm(d, files_.path("missing.txt"));
    });
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->accept();
    });
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    EXPECT_EQ(text, QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(files_.path("missing.txt")));
    EXPECT_EQ(title, "Quorvella");
    EXPECT_EQ(icon, QMessageBox::Critical);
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
    sel->select(QItemSelection(m->index(0, 0), m->index(2, 0)), QItemSelectionModel::ClearAndSelect);
    sel->setCurrentIndex(m->index(1, 0), QItemSelectionModel::NoUpdate);
    QGuiApplication::clipboard()->clear();
    f->Copy1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "acb");
}

TEST_F(Window, CopyLineWithNoCurrentLineDoesNothing)
{
    TForm1 *f = start();
    QGuiApplication::clipboard()->setText("kept");
    f->Copy1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(Window, CopyAllRightAfterStartUp)
{
    TForm1 *f = start();
    f->CopyAll1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kInfoLines.join("\r\n") + "\r\n");
}

TEST_F(Window, CopyAllOfAnEmptyListIsEmpty)
{
    files_.write("dict.txt", "abc\n");
    TForm1 *f = start();
    typeWord("zzz");
    QTest::mouseClick(f->Go, Qt::LeftButton);
    QGuiApplication::clipboard()->setText("old");
    f->CopyAll1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST_F(Window, PasteReplacesTheFieldUpToTheFirstNul)
{
    TForm1 *f = start();
    typeWord("old text");
    QGuiApplication::clipboard()->setText(QStringLiteral("new") + QChar(0) + QStringLiteral("rest"));
    QTest::mouseClick(f->Button_Paste, Qt::LeftButton);
    EXPECT_EQ(f->Edit1->text(), "new");
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(f->Button_Paste, Qt::LeftButton);
    EXPECT_EQ(f->Edit1->text(), "");
}

TEST_F(Window, ClosingDuringASearchWaitsForItsEnd)
{
    // Long enough that the search hands control to the window several times.
    std::string many;
    for (int i = 0; i < 3'000'000; ++i)
        many += "a\n";
    files_.write("dict.txt", many);
    TForm1 *f = start();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    typeWord("?");
    bool ran = false, visibleAfterClose = false, inputsOff = false, pasteOn = false;
    QTimer::singleShot(0, f, [&] {
        ran = true;
        inputsOff = !f->Go->isEnabled() && !f->Button1->isEnabled() && !f->Edit1->isEnabled();
        pasteOn = f->Button_Paste->isEnabled();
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
    TForm1 *f = start();
    const QList<QWidget *> controls{f, f->Button1, f->Go, f->Edit1, f->Button_Paste, f->ListBox1};
    const QStringList names{"Quorvella", "Open", "Go", "Word", "Paste word", "Results"};
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(controls[i]);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), names[i]);
        EXPECT_FALSE(a->text(QAccessible::Description).isEmpty()) << names[i].toStdString();
    }
}

TEST_F(Window, KeyboardContextMenuRequestOpensTheListsMenu)
{
    TForm1 *f = start();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    // What the X11 platform makes of the menu key (the real key is pressed in
    // the Xvfb session test).
    const QPoint at(5, 5);
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, f->ListBox1->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f->ListBox1->viewport(), &request);
    ASSERT_TRUE(QTest::qWaitFor([f] { return f->PopupMenu1->isVisible(); }, 5000));
    EXPECT_EQ(f->PopupMenu1->actions(), (QList<QAction *>{f->Copy1, f->CopyAll1}));
    f->PopupMenu1->close();
}

struct ReportCase
{
    QString text, shown;
};

TEST(ErrorReport, AddsAPeriodOnlyAfterCharactersAboveIt)
{
    for (const ReportCase &c : {ReportCase{"Out of memory", "Out of memory."}, ReportCase{"Done.", "Done."},
                                ReportCase{"odd)", "odd)"}, ReportCase{"", ""}, ReportCase{"path/", "path/."}}) {
        QString shown;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            shown = box->text();
            box->accept();
        });
        ShowErrorReport(c.text);
        EXPECT_EQ(shown, c.shown) << c.text.toStdString();
    }
}

TEST(ErrorReport, FailuresOfHandlersAreReportedNotThrown)
{
    QString shown;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->text();
        box->accept();
    });
    EXPECT_FALSE(RunReportingErrors([] { throw std::bad_alloc(); }));
    EXPECT_EQ(shown, "Out of memory.");
    EXPECT_TRUE(RunReportingErrors([] {}));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvella");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
