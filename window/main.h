// The main window, TForm1: its controls, its handlers, and the routines behind them.
//
// Its names follow the original program's design: the class TForm1 and its
// global Form1, designer-style controls (Button1, Edit1, ListBox1,
// OpenDialog1, ...), handlers named after control and event (Button1Click,
// Edit1KeyPress, FormCreate, ...), and the plain routines EnableInputs and
// ShowInfoText, which reach the window through Form1.
#pragma once

#include <QMargins>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

QT_BEGIN_NAMESPACE
class QFileDialog;
class QPushButton;
class QLineEdit;
class QListView;
class QAction;
namespace Ui {
class TForm1;
}
QT_END_NAMESPACE

class ListBoxModel;
class QDropEvent;
class WindowPlacement;

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    QPushButton *Button1;
    QListView *ListBox1;
    QFileDialog *OpenDialog1;
    QLineEdit *Edit1;
    QPushButton *Go;
    QMenu *PopupMenu1;
    QAction *Copy1;
    QPushButton *Button_Paste;
    QAction *CopyAll1;

    ListBoxModel *listModel() const { return model_; }
    // The current word list: the file name the open dialog holds.
    QString wordList() const;
    const QString &creditText() const { return CreditText; }
    bool isSearching() const { return search_.running; }
    // The window manager's frame around the window, as far as it is known.
    QMargins frameMarginsKnown() const;
    // Takes a word list as if chosen with "Open": a file dropped or named on
    // the command line.
    void useChosenFile(const QString &fileName);

public slots:
    void Button1Click();
    void FormResize();
    void FormCreate();
    void GoClick();
    void Copy();
    void Edit1KeyPress(QChar &key);
    void Button_PasteClick();
    void CopyAll1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // One whole search of `fileName` for the typed word, as the window shows
    // it: inputs off, the list's name in the caption, the list emptied, then
    // filled with the results by the search. A file that cannot be read ends
    // it with a SearchError; the inputs are enabled again however it ends.
    void SearchFile(const QString &fileName);
    void EnableInputs(bool flag);
    void setCaption(const QString &caption);
    void clearList();

    void runSearch(const QString &fileName);
    bool handleFileDrag(QDropEvent *event);

    std::unique_ptr<Ui::TForm1> ui_;
    ListBoxModel *model_ = nullptr;
    QString CreditText;
    // The filter of the last confirmed Open dialog, selected when it opens again.
    QString lastFilter_;
    std::unique_ptr<WindowPlacement> placement_;
    // The search under way, if any.
    struct Search
    {
        bool running = false;
        // The window was asked to close meanwhile: it closes once the search ends.
        bool closeRequested = false;
        // The control that had the focus before the inputs went off.
        QPointer<QWidget> focusBefore;
    } search_;
};

extern TForm1 *Form1;

void EnableInputs(bool flag);
void ShowInfoText();
