// The application's error box, and the guard that sends a handler's failure to it.
#include "errorbox.h"

#include "wordlist.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <new>

namespace {

// The application's error box: its text can be selected with the mouse, and
// Ctrl+C copies the whole box as text, laid out as the old platform did.
class ErrorBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->matches(QKeySequence::Copy)) {
            QMessageBox::keyPressEvent(event);
            return;
        }
        const QString rule = QStringLiteral("---------------------------\r\n");
        QString buttons;
        for (const QAbstractButton *b : findChild<QDialogButtonBox *>()->buttons())
            buttons += QString(b->text()).remove(u'&') + QStringLiteral("   ");
        QGuiApplication::clipboard()->setText(rule + windowTitle() + QStringLiteral("\r\n") + rule + text()
                                              + QStringLiteral("\r\n") + rule + buttons + QStringLiteral("\r\n")
                                              + rule);
    }
};

} // namespace

void ShowErrorReport(const QString &text)
{
    QString shown = text;
    if (!shown.isEmpty() && shown.back().unicode() > u'.')
        shown += u'.';
    ErrorBox box(QMessageBox::Critical, QCoreApplication::applicationName(), shown, QMessageBox::Ok);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

bool RunReportingErrors(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const quorvella::SearchError &e) {
        ShowErrorReport(e.text());
    } catch (const quorvella::SearchCancelled &) {
        // The window was closed while a stream was being read: nothing to report.
    } catch (const std::bad_alloc &) {
        ShowErrorReport(QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        ShowErrorReport(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
