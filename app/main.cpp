#include "main.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvella"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVELLA_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvella.Quorvella"));
    // Dialogs and error boxes carry the program's icon too.
    QApplication::setWindowIcon(ProgramIcon());
    // The window stores itself in Form1 before its design is loaded.
    new TForm1;
    Form1->show();
    const int rc = QApplication::exec();
    delete Form1;
    return rc;
}
