// The window's entry, built into the private library that the program opens
// only to show the window, so that terminal runs load no window libraries.
#include "windowentry.h"

#include "window/main.h"
#include "window/texts.h"

#include <QApplication>

extern "C" __attribute__((visibility("default"))) int quorvella_window_main(int &argc, char **argv,
                                                                            const QString &file)
{
    // Takes Qt's own options (-platform, -style, ...) out of the arguments.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvella"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVELLA_VERSION));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvella.Quorvella"));
    // Dialogs and error boxes carry the program's icon too.
    QApplication::setWindowIcon(ProgramIcon());
    // The window stores itself in Form1 before its design is loaded.
    new TForm1;
    // A file named on the command line is taken as if chosen with Open.
    if (!file.isEmpty())
        Form1->useChosenFile(file);
    Form1->show();
    const int rc = QApplication::exec();
    delete Form1;
    return rc;
}
