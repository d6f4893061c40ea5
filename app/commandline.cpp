#include "commandline.h"

#include "filename.h"
#include "text.h"
#include "wordlist.h"

#include <QCommandLineParser>

namespace quorvella {

namespace {

const QString kFind = QStringLiteral("find");

// Qt's options, which QGuiApplication, QApplication and the platforms take
// out of the arguments: named here so that they are not unknown options.
void addQtOptions(QCommandLineParser &parser)
{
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

void setUp(QCommandLineParser &parser)
{
    // "-platform" is one option, as Qt reads it, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Lists the words of a word list made of exactly the letters of a word,\n"
                       "in any order; a '?' stands for any one character. Without --find,\n"
                       "opens the window on FILE."));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit.")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Show the version and exit.")));
    parser.addOption(QCommandLineOption(kFind,
                                        QStringLiteral("Print the words of FILE that match PATTERN, one a line, "
                                                       "and open no window. Exit status: 0 when a word was found, "
                                                       "1 when none was, 2 on an error."),
                                        QStringLiteral("PATTERN")));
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
    const QByteArray bytes = fileNameBytes(argument);
    if (isValidUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size()))))
        return argument;
    QString text;
    for (char b : bytes)
        text += QChar(char16_t(cp1252ToUnicode(static_cast<unsigned char>(b))));
    return text;
}

} // namespace

QStringList argumentsFromBytes(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << fileNameFromBytes(argv[i]);
    return arguments;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    setUp(parser);
    CommandLine line;
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Error;
        line.error = shownFileName(parser.errorText());
        return line;
    }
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
    if (!files.isEmpty() && files.constFirst().isEmpty()) {
        line.action = CommandLine::Action::Error;
        line.error = QStringLiteral("The FILE name is empty.");
        return line;
    }
    line.file = files.value(0);
    if (parser.isSet(kFind)) {
        line.action = CommandLine::Action::Find;
        // Given more than once, the last one counts.
        line.pattern = patternText(parser.values(kFind).constLast());
    }
    return line;
}

QString usageText()
{
    return QStringLiteral("Usage: quorvella [options] [FILE]\n"
                          "       quorvella --find PATTERN [FILE]\n");
}

QString helpText()
{
    QCommandLineParser parser;
    setUp(parser);
    // Qt's first line names "<executable_name>"; the program's own usage lines instead.
    QString text = parser.helpText();
    text.remove(0, text.indexOf(u'\n') + 1);
    return usageText() + text;
}

QString versionText() { return QStringLiteral("quorvella " QUORVELLA_VERSION "\n"); }

QString wordListArgument(const CommandLine &line)
{
    if (line.file.isEmpty())
        return QStringLiteral("dict.txt");
    if (line.file == QLatin1String("-"))
        return kStandardInputName;
    return line.file;
}

} // namespace quorvella
