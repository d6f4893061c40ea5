// Streams in the real window (offscreen): a FIFO whose writer keeps it open
// without writing must not keep the window from closing.
#include "main.h"
#include "testutil.h"
#include "windowtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <QLineEdit>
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

} // namespace
