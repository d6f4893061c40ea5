// Streams in the real window (offscreen): a FIFO whose writer comes late is
// waited for, and one whose writer keeps it open without writing must not
// keep the window from closing.
#include "main.h"
#include "testutil.h"
#include "windowtest.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quorvella::test;

namespace {

using StreamWindow = WindowTest;

TEST_F(StreamWindow, ClosingWhileAWriterHoldsAFifoOpenEndsTheSearch)
{
    const QString fifo = files_.path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // This end writes one line and then holds the FIFO open, as a slow producer does.
    int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "listen\n", 7), 7);

    TForm1 *form = start();
    form->show();
    form->OpenDialog1->setProperty("fileName", fifo);
    form->Edit1->setText("listen");

    bool askedToClose = false, gaveUp = false;
    // Asked once the search is under way, which it can only notice while it yields.
    QTimer::singleShot(100, form, [&] {
        askedToClose = true;
        form->close();
    });
    // Should the search not stop, the writer lets go so that the test ends.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&] {
        gaveUp = true;
        ::close(writer);
        writer = -1;
    });
    failsafe.start(20000);

    form->GoClick();

    EXPECT_TRUE(askedToClose);
    EXPECT_FALSE(gaveUp) << "the search went on after the window was closed";
    EXPECT_FALSE(form->isVisible());
    if (writer >= 0)
        ::close(writer);
}

TEST_F(StreamWindow, AFifoWhoseWriterComesLateIsWaitedFor)
{
    const QString fifo = files_.path("late");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TForm1 *form = start();
    form->show();
    form->OpenDialog1->setProperty("fileName", fifo);
    form->Edit1->setText("listen");

    // While no writer has come, the window answers and shows a search under
    // way; then a writer comes, writes and leaves.
    bool inputsOff = false, captioned = false, wrote = false;
    QTimer writerComes;
    QObject::connect(&writerComes, &QTimer::timeout, [&] {
        inputsOff = !form->Go->isEnabled() && !form->Button1->isEnabled() && !form->Edit1->isEnabled();
        captioned = form->windowTitle() == fifo;
        // Fails (no reader yet) until the search has opened the FIFO.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer < 0)
            return;
        wrote = ::write(writer, "Silent\nlisten\n", 14) == 14;
        ::close(writer);
        writerComes.stop();
    });
    writerComes.start(50);

    form->GoClick();

    EXPECT_TRUE(inputsOff);
    EXPECT_TRUE(captioned);
    ASSERT_TRUE(wrote) << "the search did not wait for the FIFO's writer";
    const QAbstractItemModel *m = form->ListBox1->model();
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data().toString(), "listen");
    EXPECT_EQ(m->index(1, 0).data().toString(), "silent");
    EXPECT_TRUE(form->Go->isEnabled());
}

} // namespace
