// The terminal search against the window, and the names and texts the command
// line brought in: --find prints what "Copy All" copies, for the same lists in
// the locale the tests run in; a dropped file whose name is not UTF-8 opens;
// Paste keeps a leading U+FEFF.
#include "windowtest.h"

#include "listmodel.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quorvella::test;

namespace {

struct ListCase
{
    const char *name;
    std::string content;
    QString pattern;
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class FindAsWindow : public WindowTest, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(FindAsWindow, PrintsWhatCopyAllCopies)
{
    const ListCase &c = GetParam();
    const QString list = files_.write("list.txt", c.content);
    TForm1 *f = start();
    f->Edit1->setText(c.pattern);
    ASSERT_EQ(f->Edit1->text(), c.pattern);
    f->useChosenFile(list);
    ASSERT_FALSE(f->isSearching());
    f->CopyAll1->trigger();
    const QByteArray shown
        = QGuiApplication::clipboard()->text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8();

    QProcess find;
    find.start(QStringLiteral(QUORVELLA_APP), {QStringLiteral("--find"), c.pattern, list});
    ASSERT_TRUE(find.waitForFinished(60000));
    EXPECT_EQ(find.readAllStandardError(), "");
    EXPECT_EQ(find.exitCode(), shown.isEmpty() ? 1 : 0);
    EXPECT_EQ(find.readAllStandardOutput(), shown);
    EXPECT_FALSE(shown.isEmpty()) << "each list has matches";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FindAsWindow,
    ::testing::Values(ListCase{"CaseAndRepeats", "Silent\nlisten\nTinsel\nenlist\nLISTEN\ninlets\nother\n", "Listen"},
                      ListCase{"Accents", "Öl\nlö\nol\nlo\nÅl\nla\nål\nal\nÄl\nlä\nøl\nlø\n", "??"},
                      ListCase{"Windows1252",
                               "caf\xe9\n\xe9"
                               "caf\nface\nFACE\n",
                               "caf?"},
                      ListCase{"CaseFolding", "Straße\nSTRASSE\nstraße\nσς\nΣΣ\nσσ\n", "??????"},
                      ListCase{"GreekFinalSigma", "Straße\nSTRASSE\nstraße\nσς\nΣΣ\nσσ\n", "??"},
                      ListCase{"Japanese", "かな\nなか\nカナ\nかな\n", "かな"},
                      ListCase{"LeadingFeff", "k\xef\xbb\xbf\nk\n\xef\xbb\xbfk\n", QStringLiteral("\uFEFFk")},
                      ListCase{"SeparatorsAndPunctuation", "one,two.\r\nowt;\rtwo:\n\xef\xbb\xbftwo wot\n", "TWO"}),
    [](const ::testing::TestParamInfo<ListCase> &info) { return std::string(info.param.name); });

class CommandLineWindow : public WindowTest
{
};

TEST_F(CommandLineWindow, DroppedFileWhoseNameIsNotUtf8Opens)
{
    const std::string dir = files_.path("").toStdString();
    const std::string name = dir + "/bad\xff\xfename.txt";
    std::ofstream(name, std::ios::binary) << "silent\nlisten\nother\n";
    // The temporary folder cannot remove a name that is not UTF-8 itself.
    struct Unlink
    {
        const std::string &name;
        ~Unlink() { ::unlink(name.c_str()); }
    } unlinkAtEnd{name};
    TForm1 *f = start();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->Edit1->setText(QStringLiteral("tinsel"));
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 "file://" + QByteArray::fromStdString(dir).toPercentEncoding("/") + "/bad%FF%FEname.txt\r\n");
    QWidget *target = f->ListBox1->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(QTest::qWaitFor(
        [f] {
            return f->listModel()->lines() == QStringList({"listen", "silent"});
        },
        5000))
        << f->windowTitle().toStdString();
    // Shown with its other bytes written out, as a shell's $'...' takes them.
    EXPECT_EQ(f->windowTitle(), QString::fromStdString(dir) + QStringLiteral("/bad\\xFF\\xFEname.txt"));
}

TEST_F(CommandLineWindow, PasteKeepsALeadingFeff)
{
    TForm1 *f = start();
    // As other programs offer text: UTF-8 bytes, here with a line end after.
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/plain;charset=utf-8"), "\xef\xbb\xbfk\r\nmore");
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::mouseClick(f->Button_Paste, Qt::LeftButton);
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("\uFEFFk"));
    // And as this program offers it.
    QGuiApplication::clipboard()->setText(QStringLiteral("\uFEFFab"));
    QTest::mouseClick(f->Button_Paste, Qt::LeftButton);
    EXPECT_EQ(f->Edit1->text(), QStringLiteral("\uFEFFab"));
}

} // namespace
