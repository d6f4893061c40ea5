// The texts of --help, --version and the usage shown with a bad command line.
#include "helptext.h"

#include "optionsyntax.h"

namespace quorvella {

// Ends with a line end because callers append straight to it: the help text here, and the hint to
// try --help after a bad command line. These lines are written by hand, so an option added to the
// table reaches the option list below by itself but not this text.
QString usageText()
{
    return QStringLiteral("Usage: quorvella [options] [FILE]\n"
                          "       quorvella --find PATTERN [FILE]\n"
                          "       quorvella --within LETTERS [--min-length N] [--best [--limit N] [--common LIST]]\n"
                          "                 [FILE]\n"
                          "       quorvella --phrases PHRASE [--max-words N] [--min-length N] [--with WORD]...\n"
                          "                 [--without WORD]... [--limit N] [--best [--common LIST]] [FILE]\n"
                          "       quorvella --groups [FILE]\n");
}

QString helpText()
{
    // Used only to lay out the help; it parses no arguments. The options must be declared before
    // helpText() is called, or they would be missing from the list.
    QCommandLineParser parser;
    describeOptions(parser);
    parser.setApplicationDescription(
        QStringLiteral("Lists the words of a word list made of exactly the letters of a word,\n"
                       "in any order; a '?' stands for any one character. Without --find,\n"
                       "--within, --phrases or --groups, opens the window on FILE."));
    // Qt's first line names "<executable_name>"; the program's own usage lines instead.
    QString text = parser.helpText();
    // Cuts up to and including the first line end. Were there none, indexOf would give -1 and the
    // count would be 0, leaving the text whole.
    text.remove(0, text.indexOf(u'\n') + 1);
    // The 3 words and 20 phrases in the examples repeat the defaults told in the option table's
    // help, so they change together.
    return usageText() + text
        + QStringLiteral("\nExamples:\n"
                         "  quorvella --find listen words.txt         words of exactly these letters\n"
                         "  quorvella --within 'retains?' words.txt   words made of some of the tiles, '?' a blank\n"
                         "  quorvella --phrases 'the morse code' --min-length 3 words.txt\n"
                         "                                            phrases of up to 3 words of these letters\n"
                         "  quorvella --phrases 'clint eastwood' --best words.txt\n"
                         "                                            the 20 phrases of the most common words\n"
                         "  quorvella --within 'retains?' --best --limit 10 words.txt\n"
                         "                                            the 10 most common words of the tiles\n"
                         "  quorvella --groups words.txt              every set of anagrams in the list\n");
}

QString versionText() { return QStringLiteral("quorvella " QUORVELLA_VERSION "\n"); }

} // namespace quorvella
