// Choosing the word list: the Open dialog with its filters and settings, and files dropped on the window.
#include "wordlistchoice.h"

#include "filename.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QUrl>
#include <QVariant>

namespace {

const char kFileFilter[] = "*.txt|*.txt|*.*|*.*|HTM,HTML|*.htm;*.html;*.shtml;*.dhtml";

// The file name the dialog holds, kept with it as the word list.
const char kFileName[] = "fileName";

// "Shown|patterns|Shown|patterns..." as the dialog's name filters. "*.*" means
// every file: on Linux many names have no dot.
QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';');
        for (QString &p : patterns) {
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters;
}

// Qt's file dialog reads and writes its history and view state through
// QSettings ("QtProject.conf" in the user's and the system's configuration
// folders). Settings kept under a path that can never exist come back empty
// and are never written: the program keeps no settings.
void keepNoSettings()
{
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
    }
}

} // namespace

QFileDialog *NewOpenDialog(QWidget *parent)
{
    // Qt's own dialog rather than a desktop portal: the same everywhere, and
    // a typed name of a file that does not exist is accepted.
    keepNoSettings();
    auto *dialog = new QFileDialog(parent);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setSizeGripEnabled(true);
    return dialog;
}

QStringList OpenDialogFilters() { return nameFilters(QString::fromLatin1(kFileFilter)); }

QString ChosenWordList(const QFileDialog &dialog) { return dialog.property(kFileName).toString(); }

void SetChosenWordList(QFileDialog &dialog, const QString &fileName) { dialog.setProperty(kFileName, fileName); }

std::optional<QString> ChooseWordList(QFileDialog &dialog, QString &filter)
{
    const QString current = ChosenWordList(dialog);
    if (current.isEmpty())
        dialog.setDirectory(QDir::currentPath());
    else
        dialog.selectFile(QFileInfo(current).absoluteFilePath());
    dialog.selectNameFilter(filter);
    const int answer = dialog.exec();
    // A name typed into the dialog can leave its completion list open as a
    // popup after the dialog has closed; it would swallow the next click.
    for (const QCompleter *completer : dialog.findChildren<QCompleter *>()) {
        if (completer->popup())
            completer->popup()->hide();
    }
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    filter = dialog.selectedNameFilter();
    // Browsing moves the current folder along, and it is not moved back.
    QDir::setCurrent(QFileInfo(chosen).absolutePath());
    return chosen;
}

QString DroppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    const QUrl url = data->urls().constFirst();
    // The name's bytes as the URL carries them: toLocalFile() would make a
    // name that is not UTF-8 one that no longer opens.
    const QString file = url.host().isEmpty()
        ? quorvella::fileNameFromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()))
        : url.toLocalFile();
    return quorvella::isFolder(file) ? QString() : quorvella::absoluteFileName(file);
}
