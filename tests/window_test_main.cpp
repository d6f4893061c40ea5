// The entry of the headless window test programs.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Headless, also when ctest lists the tests at build time.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvella");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
