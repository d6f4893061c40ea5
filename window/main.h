// The main window: its controls, its handlers, and the routines behind them.
#pragma once

#include "collation.h"
#include "searchfile.h"

#include <QMenu>
#include <QString>
#include <QWidget>
#include <functional>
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

class TForm1 : public QWidget, public quorvella::SearchWindow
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
    bool isSearching() const { return searching_; }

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

private:
    // What a search needs of the window.
    QString editText() const override;
    void EnableInputs(bool flag) override;
    void setCaption(const QString &caption) override;
    void clearList() override;
    void setListSorted() override;
    void setListLines(quorvella::SortedWords lines) override;
    void processEvents() override;

    void runSearch(const QString &fileName);
    void setOuterSize(int width, int height);

    std::unique_ptr<Ui::TForm1> ui_;
    quorvella::TextCollator collator_;
    ListBoxModel *model_ = nullptr;
    QString CreditText;
    QString lastFilter_;
    QSize outerSize_;
    bool centred_ = false;
    bool searching_ = false;
    bool closeRequested_ = false;
};

extern TForm1 *Form1;

void EnableInputs(bool flag);
void ShowInfoText();

// The application's standard error report: a modal box titled with the
// application name, an error icon and an OK button.
void ShowErrorReport(const QString &text);
// Runs a handler's work and hands any failure to the error report, so that no
// exception ever crosses the event loop. Returns false when it failed.
bool RunReportingErrors(const std::function<void()> &work);
