// Choosing the word list: the Open dialog with its filters and settings, and files dropped on the window.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;
class QMimeData;
class QWidget;

// The Open dialog, set up but with no filters yet: Qt's own, keeping no settings.
QFileDialog *NewOpenDialog(QWidget *parent);

// The dialog's choices of files, shown as "*.txt", "*.*" and "HTM,HTML".
QStringList OpenDialogFilters();

// The current word list: the file name the dialog holds, empty until one is known.
QString ChosenWordList(const QFileDialog &dialog);
void SetChosenWordList(QFileDialog &dialog, const QString &fileName);

// Shows the dialog modally at the current word list (or in the current folder)
// with `filter` selected. Returns the file confirmed, and makes its folder the
// current one and its filter `filter`; nothing when cancelled.
std::optional<QString> ChooseWordList(QFileDialog &dialog, QString &filter);

// The one local file named by dragged data, or an empty text.
QString DroppedFile(const QMimeData *data);
