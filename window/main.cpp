// The main window, TForm1: its controls, its handlers, and the routines behind them.
#include "main.h"

#include "errorbox.h"
#include "filename.h"
#include "listmodel.h"
#include "placement.h"
#include "searchfile.h"
#include "texts.h"
#include "ui_main.h"
#include "wordlistchoice.h"
#include "x11clipboard.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QStringDecoder>
#include <algorithm>

TForm1 *Form1 = nullptr;

namespace {

// Screen readers meet the window as a frame named by its caption, as they do
// main windows; Qt would show a plain widget as a nameless part of a window.
QAccessibleInterface *accessibleMainWindow(const QString &, QObject *object)
{
    if (auto *form = qobject_cast<TForm1 *>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}

// The clipboard's text. Qt's own conversion of UTF-8 drops a leading U+FEFF,
// which the user may mean as a character: the bytes are decoded here instead.
QString clipboardText()
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    // On X11 Qt offers the text only decoded: it is asked of its owner.
    if (const std::optional<QByteArray> bytes = quorvella::X11ClipboardUtf8(std::chrono::seconds(2)))
        return decode(*bytes);
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard->mimeData();
    const QString utf8 = QStringLiteral("text/plain;charset=utf-8");
    if (!data || !data->hasFormat(utf8))
        return clipboard->text();
    return decode(data->data(utf8));
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>())
{
    static const bool accessible = (QAccessible::installFactory(accessibleMainWindow), true);
    Q_UNUSED(accessible);
    // The global refers to the window before its design is loaded: the
    // creation handler reaches the list through it.
    Form1 = this;
    ui_->setupUi(this);
    Button1 = ui_->Button1;
    ListBox1 = ui_->ListBox1;
    Edit1 = ui_->Edit1;
    Go = ui_->Go;
    Button_Paste = ui_->Button_Paste;
    Copy1 = ui_->Copy1;
    CopyAll1 = ui_->CopyAll1;

    // The design's font does not exist here: the desktop's sans-serif face at
    // the design's pixel height keeps the captions inside the small buttons.
    QFont face = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    face.setPixelSize(11);
    setFont(face);

    model_ = new ListBoxModel(quorvella::TextCollator(), this);
    // A stream may never end: closing the window leaves it. A file's search runs to its end.
    model_->setStreamLeave([this] { return search_.closeRequested; });
    ListBox1->setModel(model_);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(Copy1);
    PopupMenu1->addAction(CopyAll1);
    connect(ListBox1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(pos)); });

    OpenDialog1 = NewOpenDialog(this);
    placement_ = std::make_unique<WindowPlacement>(*this, [this] { FormResize(); });

    // A right click opens the menu without moving the focus line or the selection.
    ListBox1->viewport()->installEventFilter(this);
    Edit1->installEventFilter(this);
    // A word list file dropped anywhere on the window is taken as if chosen with "Open".
    setAcceptDrops(true);
    setWindowIcon(ProgramIcon());
    FormCreate();
}

TForm1::~TForm1()
{
    placement_.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::FormCreate()
{
    QCoreApplication::setApplicationName(ProgramTitle());
    placement_->setOuterSize(400, height());
    placement_->setOuterSize(400, 400);
    // A hidden window gets its resize event only when shown; lay out now.
    FormResize();

    CreditText = UnscrambledCredit();
    setWindowTitle(CreditText);
    ShowInfoText();
    Go->setEnabled(false);

    OpenDialog1->setNameFilters(OpenDialogFilters());
    lastFilter_ = OpenDialog1->nameFilters().value(0);
    Edit1->setToolTip(EnterWordHint());
    Go->setToolTip(StartHint());
    Button1->setToolTip(OpenFileHint());

    // Any file but a folder: a FIFO or a device is a word list too.
    const QFileInfo dict(QStringLiteral("dict.txt"));
    if (dict.exists() && !dict.isDir()) {
        SetChosenWordList(*OpenDialog1, QStringLiteral("dict.txt"));
        Go->setEnabled(true);
    }
}

QString TForm1::wordList() const { return ChosenWordList(*OpenDialog1); }

QMargins TForm1::frameMarginsKnown() const { return placement_->frame(); }

void TForm1::FormResize()
{
    // The rule works on the outer size, the frame included as far as it is known.
    const QSize outer = size().grownBy(placement_->frame());
    const int W = outer.width(), H = outer.height();
    ListBox1->setGeometry(15, 60, W - 15 - 40, H - 60 - 60);
    Edit1->resize(W - Edit1->x() - 80, Edit1->height());
    Button_Paste->move(Edit1->x() + Edit1->width() + 10, Button_Paste->y());
}

void TForm1::Button1Click()
{
    if (const std::optional<QString> chosen = ChooseWordList(*OpenDialog1, lastFilter_))
        useChosenFile(*chosen);
}

void TForm1::useChosenFile(const QString &fileName)
{
    SetChosenWordList(*OpenDialog1, fileName);
    if (!Edit1->text().isEmpty())
        runSearch(fileName);
    else
        Go->setEnabled(true);
}

void TForm1::GoClick() { runSearch(wordList()); }

void TForm1::Edit1KeyPress(QChar &key)
{
    if (key.unicode() != 13)
        return;
    const QString fileName = wordList();
    if (fileName.isEmpty())
        return;
    runSearch(fileName);
    // Whether the search ended well or not, the Enter has been used up.
    key = QChar(0);
}

void TForm1::Button_PasteClick()
{
    RunReportingErrors([this] {
        QString text = clipboardText();
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        // A one-line field takes the first line only: a line copied from a
        // terminal or from "Copy All" ends in a line end the field would hide.
        const auto lineEnd = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return c == u'\r' || c == u'\n'; });
        text.truncate(lineEnd - text.cbegin());
        Edit1->setText(text);
    });
}

void TForm1::Copy()
{
    const QModelIndex current = ListBox1->currentIndex();
    const int index = current.isValid() ? current.row() : -1;
    if (index < 0)
        return;
    RunReportingErrors([this, index] { QGuiApplication::clipboard()->setText(model_->line(index)); });
}

void TForm1::CopyAll1Click()
{
    RunReportingErrors([this] { QGuiApplication::clipboard()->setText(model_->joined(u"\r\n")); });
}

void TForm1::runSearch(const QString &fileName)
{
    search_.running = true;
    RunReportingErrors([this, &fileName] { SearchFile(fileName); });
    search_.running = false;
    if (search_.closeRequested) {
        search_.closeRequested = false;
        close();
    }
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // The right button only asks for the menu, which Qt sends on its own.
            return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
        default:
            return false;
        }
    }
    if (watched == Edit1
        && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop)) {
        // A file dropped on the field is a word list, not text for the field.
        return handleFileDrag(static_cast<QDropEvent *>(event));
    }
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        QChar key;
        if (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter) {
            // Enter alone or with Shift is character 13; with Ctrl it is a
            // line feed, which does not search; with Alt it is no character.
            const Qt::KeyboardModifiers held = press->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
            if (held == Qt::NoModifier)
                key = QChar(13);
            else if (held == Qt::ControlModifier)
                key = QChar(10);
            else
                return false;
        } else if (!press->text().isEmpty())
            key = press->text().front();
        else
            return false;
        Edit1KeyPress(key);
        return key.isNull();
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placement_->shown();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A search of a file runs to its end and shows its results; the window
    // closes after. A stream may never end: its search stops at the next wait.
    if (search_.running) {
        search_.closeRequested = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::SearchFile(const QString &fileName)
{
    const QString typed = Edit1->text();
    EnableInputs(false);
    const auto inputsBackOn = qScopeGuard([this] { EnableInputs(true); });
    setCaption(fileName);
    clearList();
    model_->setSorted(true);
    // The list takes the results; while the search works, the window handles its events.
    quorvella::findWords(fileName, typed, model_->collator(), *model_);
}

void TForm1::EnableInputs(bool flag)
{
    // Disabling the focused field makes Qt pass the focus on; the control
    // that had it gets it back, so the next word can be typed at once.
    if (!flag)
        search_.focusBefore = focusWidget();
    ::EnableInputs(flag);
    if (flag && search_.focusBefore && search_.focusBefore->isEnabled())
        search_.focusBefore->setFocus(Qt::OtherFocusReason);
    if (flag)
        search_.focusBefore = nullptr;
}

void TForm1::setCaption(const QString &caption)
{
    // The caption is a file name, whose bytes need not be UTF-8.
    setWindowTitle(quorvella::shownFileName(caption));
}

void TForm1::clearList()
{
    model_->clear();
    ListBox1->viewport()->repaint();
}

void EnableInputs(bool flag)
{
    Form1->Go->setEnabled(flag);
    Form1->Button1->setEnabled(flag);
    Form1->Edit1->setEnabled(flag);
}

void ShowInfoText()
{
    QString text = InfoText(Form1->creditText());
    text += u'#';
    for (qsizetype at; (at = text.indexOf(u'#')) >= 0;) {
        Form1->listModel()->addLine(text.left(at));
        text.remove(0, at + 1);
    }
}

bool TForm1::handleFileDrag(QDropEvent *event)
{
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty())
        return false;
    // Not while a search runs: the inputs that choose a list are off then.
    if (!Button1->isEnabled()) {
        event->ignore();
        return true;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() == QEvent::Drop) {
        // After the drop has been answered, so the other program is not kept waiting by a search.
        QMetaObject::invokeMethod(
            this,
            [this, file] {
                if (Button1->isEnabled())
                    useChosenFile(file);
            },
            Qt::QueuedConnection);
    }
    return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!handleFileDrag(event))
        event->ignore();
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!handleFileDrag(event))
        event->ignore();
}

void TForm1::dropEvent(QDropEvent *event)
{
    if (!handleFileDrag(event))
        event->ignore();
}
