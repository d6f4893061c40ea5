// The program's own texts and its icon: title, credit, information text and hints.
#include "texts.h"

#include <QSize>

namespace {

// The author credit, kept only scrambled: each character was moved back by its
// position and forward by kCreditOffset.
constexpr int kCreditOffset = 42;
// The array holds exactly 18 bytes with no closing zero, so its size is the text's length; a
// shorter list would be padded with zeros that unscramble into stray characters.
constexpr unsigned char kScrambledCredit[18]
    = {0x7D, 0x90, 0x8C, 0x46, 0x76, 0x99, 0x92, 0x94, 0x97, 0x85, 0x8B, 0x8A, 0x7E, 0x3C, 0x6F, 0x7F, 0x7A, 0x85};

} // namespace

QString ProgramTitle() { return QStringLiteral("Quorvella"); }

QString UnscrambledCredit()
{
    // Latin-1 turns each byte into one character of the same code, so bytes above 0x7F keep their
    // value and position.
    QString credit = QString::fromLatin1(reinterpret_cast<const char *>(kScrambledCredit), sizeof kScrambledCredit);
    for (qsizetype p = 1; p <= credit.size(); ++p) {
        // Positions count from 1. The mask wraps a negative result back into a byte: a stored 0 at
        // position 1 would give -41, hence 215.
        const int code = (credit[p - 1].unicode() + p - kCreditOffset) & 0xFF;
        credit[p - 1] = QChar(code);
    }
    return credit;
}

QString InfoText(const QString &credit)
{
    // Each "#" ends a line, so "##" leaves an empty one, and a "#" within `credit` would split its
    // line.
    return QStringLiteral("Quorvella by ") + credit
        + QStringLiteral("#A search of words in a text file#combined of all the letters of the entered word.##")
        + QStringLiteral("25 August 2020   Version 1.1##How to use it:#Open a dictionary file (format: one word per "
                         "line) and type a word.#")
        + QStringLiteral("By deafult the program opens dict.txt file located in the program folder.##")
        + QStringLiteral(
               "You can use question marks ? to use them as a mask##Examples:#zerosd??##Result:#iodizers#odorizes");
}

QString EnterWordHint() { return QStringLiteral("Enter a Word"); }

QString StartHint() { return QStringLiteral("Start"); }

QString OpenFileHint() { return QStringLiteral("Open a File - Select a dictionary. Format: one word per line"); }

QIcon ProgramIcon()
{
    QIcon builtIn;
    // `arg` fills both places: 16 gives "16x16".
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        builtIn.addFile(QStringLiteral(":/hicolor/%1x%1/apps/org.quorvella.Quorvella.png").arg(size),
                        QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("org.quorvella.Quorvella"), builtIn);
}
