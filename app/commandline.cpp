/*
 * Turns the program's arguments into a CommandLine that says which action to take and with what
 * values, and builds the help, usage and version texts. One set-up of Qt's parser serves both
 * reading and help, so an option declared there is accepted and described alike. Reading goes from
 * the general to the particular: syntax, then help and version, the operand, the combination of
 * options, the numbers, and last the values of the chosen search. The first thing found wrong ends
 * it, with Action::Error and a message in `error`; nothing is printed here and the program is not
 * ended.
 */
#include "commandline.h"

#include "filename.h"
#include "phrasequery.h"
#include "text.h"
#include "wordlist.h"

#include <QCommandLineParser>
#include <algorithm>

namespace quorvella {

namespace {

// These names are used both to declare the options and to ask for them later. Qt's parser answers
// "not set", with just a warning, for a name that was not declared, so a second spelling elsewhere
// would go unnoticed.
const QString kFind = QStringLiteral("find");
const QString kWithin = QStringLiteral("within");
const QString kPhrases = QStringLiteral("phrases");
const QString kGroups = QStringLiteral("groups");
const QString kMinLength = QStringLiteral("min-length");
const QString kMaxWords = QStringLiteral("max-words");
const QString kWith = QStringLiteral("with");
const QString kLimit = QStringLiteral("limit");
const QString kBest = QStringLiteral("best");
const QString kCommon = QStringLiteral("common");
const QString kWithout = QStringLiteral("without");
const QString kNull = QStringLiteral("null");
// How many results --best prints when --limit does not say.
constexpr quint64 kBestLimit = 20;

// Qt's options, which QGuiApplication, QApplication and the platforms take
// out of the arguments: named here so that they are not unknown options.
void addQtOptions(QCommandLineParser &parser)
{
    // Options that take a value have to be declared with one: otherwise, in "-platform offscreen
    // words.txt", "offscreen" would count as an operand and the line would be refused for naming
    // two files.
    const char *const withValue[] = {"platform",
                                     "platformpluginpath",
                                     "platformtheme",
                                     "plugin",
                                     "qwindowgeometry",
                                     "geometry",
                                     "qwindowicon",
                                     "icon",
                                     "qwindowtitle",
                                     "title",
                                     "session",
                                     "style",
                                     "stylesheet",
                                     "display",
                                     "name",
                                     "visual",
                                     "qmljsdebugger"};
    // These stand alone. Declared with a value, "-reverse words.txt" would swallow the file's
    // name.
    const char *const flags[] = {"reverse", "testability", "widgetcount", "dograb", "nograb"};
    for (const char *name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// Shared by parseCommandLine and helpText, so what is added here shows up in the help as well,
// unless it is hidden as Qt's own options are.
void setUp(QCommandLineParser &parser)
{
    // "-platform" is one option, as Qt reads it, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Lists the words of a word list made of exactly the letters of a word,\n"
                       "in any order; a '?' stands for any one character. Without --find,\n"
                       "--within, --phrases or --groups, opens the window on FILE."));
    // Help and version are plain options here; parseCommandLine looks for them itself and returns
    // an action, leaving the printing to its caller.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit.")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Show the version and exit.")));
    parser.addOption(QCommandLineOption(kFind,
                                        QStringLiteral("Print the words of FILE that match PATTERN, one a line, "
                                                       "and open no window. Exit status: 0 when a word was found, "
                                                       "1 when none was, 2 on an error."),
                                        QStringLiteral("PATTERN")));
    parser.addOption(QCommandLineOption(kWithin,
                                        QStringLiteral("Print the words of FILE made of some of LETTERS, each "
                                                       "letter used once ('?' is a blank), longest first. Words "
                                                       "of 256 characters or more are left out."),
                                        QStringLiteral("LETTERS")));
    parser.addOption(QCommandLineOption(kPhrases,
                                        QStringLiteral("Print the combinations of words of FILE whose letters "
                                                       "together are those of PHRASE, one a line: fewer words "
                                                       "first. Words of 256 characters or more are left out."),
                                        QStringLiteral("PHRASE")));
    parser.addOption(QCommandLineOption(kGroups,
                                        QStringLiteral("Print every set of two or more words of FILE that are "
                                                       "anagrams of each other, one set a line.")));
    parser.addOption(QCommandLineOption(kMinLength,
                                        QStringLiteral("With --within or --phrases: words of at least N "
                                                       "characters (default: 2)."),
                                        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(kMaxWords,
                                        QStringLiteral("With --phrases: at most N words a phrase, up to 255 "
                                                       "(default: 3)."),
                                        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(kWith,
                                        QStringLiteral("With --phrases: only phrases that hold WORD; may be "
                                                       "given more than once."),
                                        QStringLiteral("WORD")));
    parser.addOption(QCommandLineOption(kWithout,
                                        QStringLiteral("With --phrases: only phrases that do not hold WORD; may "
                                                       "be given more than once."),
                                        QStringLiteral("WORD")));
    parser.addOption(QCommandLineOption(kLimit,
                                        QStringLiteral("With --phrases: at most N phrases. With --best: the N "
                                                       "best (default: 20)."),
                                        QStringLiteral("N")));
    parser.addOption(QCommandLineOption(kBest,
                                        QStringLiteral("With --phrases or --within: the results whose words are "
                                                       "the most common first; of words equally common, the "
                                                       "longer. How common words are comes from the English "
                                                       "lists of the scowl package, or from --common.")));
    parser.addOption(QCommandLineOption(kCommon,
                                        QStringLiteral("With --best: how common words are, from LIST: words in "
                                                       "order of commonness, the most common first, the first "
                                                       "word of each line (a count after it is left aside)."),
                                        QStringLiteral("LIST")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("0"), kNull},
                                        QStringLiteral("End each result with a NUL character instead of a line "
                                                       "end; the words of a phrase or a set stay apart by one "
                                                       "space.")));
    // This only describes FILE for the help. The parser takes any number of operands, so
    // parseCommandLine does the counting.
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The word list (default: dict.txt in the current folder; "
                                                "'-' is standard input)."),
                                 QStringLiteral("[FILE]"));
    addQtOptions(parser);
}

// A pattern is text: UTF-8 when it is valid UTF-8, otherwise one Windows-1252
// character a byte, the rule of the word lists. A leading U+FEFF stays.
QString patternText(const QString &argument)
{
    // The argument may carry bytes that are not valid text, so the bytes as typed are fetched back
    // before deciding how to read them.
    const QByteArray bytes = fileNameBytes(argument);
    if (isValidUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
        return argument;
    QString text;
    // The cast to unsigned char matters where char is signed: the byte 0xE9 would otherwise arrive
    // as -23 instead of 233, which is é in Windows-1252.
    for (char b : bytes)
        text += QChar(char16_t(cp1252ToUnicode(static_cast<unsigned char>(b))));
    return text;
}

QString withoutSpaces(QString text)
{
    // Only U+0020 goes, so "the morse code" becomes "themorsecode", while a tab or a no-break
    // space stays as a character to be matched.
    text.remove(u' ');
    return text;
}

// What is wrong with the searches and options asked for together, or an empty text.
QString wrongCombination(const QCommandLineParser &parser)
{
    // The number of searches is settled first, since the checks below rely on it: past the first
    // one, at most one of the four is set, and `within` and `phrases` cannot both be true.
    int searches = 0;
    for (const QString &name : {kFind, kWithin, kPhrases, kGroups})
        searches += parser.isSet(name) ? 1 : 0;
    if (searches > 1)
        return QStringLiteral("Only one of --find, --within, --phrases and --groups may be given.");
    if (parser.isSet(kNull) && searches == 0)
        return QStringLiteral("--null goes with --find, --within, --phrases or --groups.");
    const bool within = parser.isSet(kWithin), phrases = parser.isSet(kPhrases);
    if (parser.isSet(kMinLength) && !within && !phrases)
        return QStringLiteral("--min-length goes with --within or --phrases.");
    const bool best = parser.isSet(kBest);
    if (best && !within && !phrases)
        return QStringLiteral("--best goes with --phrases or --within.");
    if (parser.isSet(kCommon) && !best)
        return QStringLiteral("--common goes with --best.");
    // --limit is the one option here with a second home: it also goes with --within, but only when
    // --best is there too. So "--within retains --limit 5" is refused, and adding --best makes it
    // pass.
    for (const QString &name : {kMaxWords, kWith, kWithout, kLimit}) {
        if (parser.isSet(name) && !phrases && !(name == kLimit && within && best))
            return QStringLiteral("--%1 goes with --phrases.").arg(name);
    }
    return {};
}

// A count given to an option: a whole number from 1 to `most`, or 0 with `error` set.
quint64 positiveNumber(const QCommandLineParser &parser, const QString &name, quint64 most, QString &error)
{
    // An error already found is kept and the option is not read, so several calls in a row can
    // share one `error` and the first complaint is the one shown. The 0 returned also stands for
    // "not given", which is why a typed 0 has to be an error.
    if (!parser.isSet(name) || !error.isEmpty())
        return 0;
    const QString value = parser.values(name).constLast();
    const QString number = value.trimmed();
    // Checked by hand so that "+5", "-3" and digits of other scripts are refused. The test for
    // emptiness is needed as well, because all_of is true of an empty range.
    const bool digits = !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    bool ok = false;
    const quint64 n = digits ? number.toULongLong(&ok) : 0;
    // Digits with `ok` false mean a number too big for 64 bits, which is left to the next check
    // for a fitting message. What ends here is text that is not a number, such as "ten", and zero
    // in any length, such as "000".
    if (!digits || (ok && n == 0)) {
        error = QStringLiteral("--%1 takes a positive whole number, not '%2'.").arg(name, shownFileName(value));
        return 0;
    }
    // Two ways of being too large: 18446744073709551616 does not fit in 64 bits and leaves `ok`
    // false, while 300 against a `most` of 255 is read well but exceeds the bound. When `most` is
    // the 64-bit maximum, the message leaves the range out, as the figure would help nobody.
    if (!ok || n > most) {
        const QString range = most == UINT64_MAX ? QStringLiteral("a positive whole number")
                                                 : QStringLiteral("a whole number from 1 to %1").arg(most);
        error = QStringLiteral("--%1 takes %2; '%3' is too large.").arg(name, range, shownFileName(value));
        return 0;
    }
    return n;
}

// The option as it was typed, dashes and all, for an unknown option's name.
QString typedOption(const QStringList &arguments, const QString &name)
{
    // Starts at 1 to pass over the program's name and stops at a bare "--", after which arguments
    // are operands even if they begin with a dash.
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != QLatin1String("--"); ++i) {
        // The parser reports the name without its dashes, so both spellings are tried, alone or
        // with a value: for the name "foo", the argument "-foo=3" gives back "-foo". If neither is
        // found, the two-dash form is returned.
        for (const QString &dashes : {QStringLiteral("--"), QStringLiteral("-")}) {
            const QString typed = dashes + name;
            if (arguments[i] == typed || arguments[i].startsWith(typed + u'='))
                return typed;
        }
    }
    return QStringLiteral("--") + name;
}

} // namespace

QStringList argumentsFromBytes(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fileNameFromBytes(argv[i]);
    return arguments;
}

// Fields are filled in as the checks pass, so on Action::Error the others may be unset or half
// filled; only `action` and `error` count then.
CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    setUp(parser);
    CommandLine line;
    // parse() reports a failure by returning false, where process() would print a message and end
    // the program.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Error;
        // With no unknown option the failure is of another kind, such as a missing value, and Qt's
        // own text tells it.
        const QStringList unknown = parser.unknownOptionNames();
        line.error = unknown.isEmpty()
            ? shownFileName(parser.errorText())
            : QStringLiteral("Unknown option '%1'.").arg(shownFileName(typedOption(arguments, unknown.constFirst())));
        return line;
    }
    // Help comes before the operands and combinations are checked, so "--find a --groups --help"
    // still shows it. An unknown option has already ended the reading above.
    if (parser.isSet(QStringLiteral("help"))) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        line.action = CommandLine::Action::Error;
        line.error = QStringLiteral("Only one FILE may be given; got %1.").arg(files.size());
        return line;
    }
    // An empty name has to be caught here: in line.file, empty means that no FILE was given, and
    // wordListArgument would quietly open dict.txt instead.
    if (!files.isEmpty() && files.constFirst().isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.error = QStringLiteral("The FILE name is empty.");
        return line;
    }
    // value(0) gives an empty text when there is no operand, where indexing would be out of range.
    line.file = files.value(0);
    line.nullEnded = parser.isSet(kNull);
    if (const QString wrong = wrongCombination(parser); !wrong.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.error = wrong;
        return line;
    }
    // One text for the three calls: once it is set, the calls that follow return 0 without reading
    // their option.
    QString error;
    line.minLength = positiveNumber(parser, kMinLength, UINT64_MAX, error);
    line.maxWords = positiveNumber(parser, kMaxWords, PhraseQuery::kMostWords, error);
    line.limit = positiveNumber(parser, kLimit, UINT64_MAX, error);
    if (!error.isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.error = error;
        return line;
    }
    // Given more than once, the last one counts.
    if (parser.isSet(kFind)) {
        line.action = CommandLine::Action::Find;
        // --find's pattern keeps its spaces, unlike the letters and the phrase below.
        line.pattern = patternText(parser.values(kFind).constLast());
    } else if (parser.isSet(kWithin) || parser.isSet(kPhrases)) {
        const bool within = parser.isSet(kWithin);
        line.action = within ? CommandLine::Action::Within : CommandLine::Action::Phrases;
        line.pattern = withoutSpaces(patternText(parser.values(within ? kWithin : kPhrases).constLast()));
        // Tested after the spaces are gone, so a phrase of nothing but spaces is refused as well.
        if (line.pattern.isEmpty()) {
            line.action = CommandLine::Action::Error;
            line.error = within ? QStringLiteral("The letters are empty: no word is made of them.")
                                : QStringLiteral("The phrase is empty: no words are made of it.");
            return line;
        }
        // A --with of several words names each of them; so does a --without.
        for (const QString &name : {kWith, kWithout}) {
            // Here every value given counts, not just the last: "--with 'red fox' --with owl" asks
            // for red, fox and owl.
            for (const QString &value : parser.values(name)) {
                // Empty parts are skipped, so doubled spaces do no harm, and a value that is empty
                // or all spaces yields no words and is refused.
                const QStringList words = patternText(value).split(u' ', Qt::SkipEmptyParts);
                if (words.isEmpty()) {
                    line.action = CommandLine::Action::Error;
                    line.error = QStringLiteral("--%1 takes a word, not '%2'.").arg(name, shownFileName(value));
                    return line;
                }
                (name == kWith ? line.with : line.without) += words;
            }
        }
        line.best = parser.isSet(kBest);
        // A limit of 0 can only mean that none was given, since positiveNumber refuses a typed 0.
        // Ranking needs a bound on what it holds, so the default goes in here; "--limit 10" is
        // left at 10.
        if (line.best && line.limit == 0)
            line.limit = kBestLimit;
        if (parser.isSet(kCommon)) {
            line.common = parser.values(kCommon).constLast();
            QString wrong;
            // An empty name is refused because an empty `common` means scowl's lists, and the
            // user's wish for a list would be lost without a word.
            if (line.common.isEmpty())
                wrong = QStringLiteral("The --common file name is empty.");
            else if (line.common == QLatin1String("-") && line.file == QLatin1String("-"))
                wrong = QStringLiteral("--common and FILE cannot both be '-': standard input is read once.");
            if (!wrong.isEmpty()) {
                line.action = CommandLine::Action::Error;
                line.error = wrong;
                return line;
            }
        }
    } else if (parser.isSet(kGroups)) {
        // Groups needs no pattern. When no search was asked for, the action keeps its initial
        // value, Window.
        line.action = CommandLine::Action::Groups;
    }
    return line;
}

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
    QCommandLineParser parser;
    setUp(parser);
    // Qt's first line names "<executable_name>"; the program's own usage lines instead.
    QString text = parser.helpText();
    // Cuts up to and including the first line end. Were there none, indexOf would give -1 and
    // nothing would be removed.
    text.remove(0, text.indexOf(u'\n') + 1);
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

// QUORVELLA_VERSION has to be a string literal, as it is joined to its neighbours when the program
// is compiled.
QString versionText() { return QStringLiteral("quorvella " QUORVELLA_VERSION "\n"); }

QString wordListArgument(const CommandLine &line)
{
    if (line.file.isEmpty())
        return QStringLiteral("dict.txt");
    // Only a bare "-" means standard input; a file of that name can still be opened as "./-".
    if (line.file == QLatin1String("-"))
        return kStandardInputName;
    return line.file;
}

} // namespace quorvella
