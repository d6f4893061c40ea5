// The entry of the headless window test programs.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Headless, also when ctest lists the tests at build time; a session
    // script that starts a display of its own names the platform for it.
    const QByteArray platform = qgetenv("QUORVELLA_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvella");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
