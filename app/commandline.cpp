// The command line read: each option as the option table declares it, and what is wrong with it in one line.
#include "commandline.h"

#include "filename.h"
#include "optionsyntax.h"
#include "text.h"
#include "wordlist.h"

#include <algorithm>

namespace quorvella {

namespace {

// How many results --best prints when --limit does not say.
constexpr quint64 kBestLimit = 20;

CommandLine failure(const QString &error)
{
    CommandLine line;
    line.action = CommandLine::Action::Error;
    line.error = error;
    return line;
}

bool given(const QCommandLineParser &parser, const Option &option) { return parser.isSet(optionName(option)); }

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

// The option as it was typed, dashes and all, for an unknown option's name.
QString typedOption(const QStringList &arguments, const QString &name)
{
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != QLatin1String("--"); ++i) {
        for (const QString &dashes : {QStringLiteral("--"), QStringLiteral("-")}) {
            const QString typed = dashes + name;
            if (arguments[i] == typed || arguments[i].startsWith(typed + u'='))
                return typed;
        }
    }
    return QStringLiteral("--") + name;
}

QString parseError(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return shownFileName(parser.errorText());
    return QStringLiteral("Unknown option '%1'.").arg(shownFileName(typedOption(arguments, unknown.constFirst())));
}

// The search asked for (Window: none), or Error with `error` set when more than one was.
Search searchAsked(const QCommandLineParser &parser, QString &error)
{
    const std::vector<const Option *> searches = searchOptions();
    const auto asked = std::count_if(searches.begin(), searches.end(), [&](const Option *o) { return given(parser, *o); });
    if (asked > 1) {
        error = QStringLiteral("Only one of %1 may be given.")
                    .arg(QString::fromStdString(listOptions(searches, "and")));
        return Search::Error;
    }
    for (const Option *option : searches) {
        if (given(parser, *option))
            return option->action;
    }
    return Search::Window;
}

// The first option given that does not go with the search, in one line, or an empty text.
QString wrongCombination(const QCommandLineParser &parser, Search search)
{
    for (const Option &option : options()) {
        if (!given(parser, option) || (option.goesWith.empty() && option.orWith.empty()))
            continue;
        const Option *orWith = option.orWith.empty() ? nullptr : findOption(option.orWith);
        if (option.goesWith.holds(search) || (orWith && given(parser, *orWith)))
            continue;
        return QStringLiteral("--%1 goes with %2.").arg(optionName(option), QString::fromStdString(goesWithText(option)));
    }
    return {};
}

// A count given to an option: a whole number from 1 to `most`, or 0 with `error` set.
quint64 positiveNumber(const QString &value, const Option &option, QString &error)
{
    const QString number = value.trimmed();
    const bool digits = !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    bool ok = false;
    const quint64 n = digits ? number.toULongLong(&ok) : 0;
    if (!digits || (ok && n == 0)) {
        error = QStringLiteral("--%1 takes a positive whole number, not '%2'.").arg(optionName(option), shownFileName(value));
        return 0;
    }
    if (!ok || n > option.most) {
        const QString range = option.most == UINT64_MAX ? QStringLiteral("a positive whole number")
                                                        : QStringLiteral("a whole number from 1 to %1").arg(option.most);
        error = QStringLiteral("--%1 takes %2; '%3' is too large.").arg(optionName(option), range, shownFileName(value));
        return 0;
    }
    return n;
}

// A search's text: --find's pattern as given; --within's letters and
// --phrases' phrase without their spaces, which leave nothing to search for.
QString searchText(const QString &value, Search search, QString &error)
{
    QString text = patternText(value);
    if (search == Search::Find)
        return text;
    text.remove(u' ');
    if (text.isEmpty())
        error = search == Search::Within ? QStringLiteral("The letters are empty: no word is made of them.")
                                         : QStringLiteral("The phrase is empty: no words are made of it.");
    return text;
}

// A file named by an option: not empty, and not standard input when FILE is.
QString fileValue(const QString &value, const Option &option, const CommandLine &line, QString &error)
{
    if (value.isEmpty())
        error = QStringLiteral("The --%1 file name is empty.").arg(optionName(option));
    else if (value == QLatin1String("-") && line.file == QLatin1String("-"))
        error = QStringLiteral("--%1 and FILE cannot both be '-': standard input is read once.").arg(optionName(option));
    return value;
}

// A --with of several words names each of them; so does a --without.
QStringList wordsValue(const QStringList &values, const Option &option, QString &error)
{
    QStringList words;
    for (const QString &value : values) {
        const QStringList some = patternText(value).split(u' ', Qt::SkipEmptyParts);
        if (some.isEmpty()) {
            error = QStringLiteral("--%1 takes a word, not '%2'.").arg(optionName(option), shownFileName(value));
            return {};
        }
        words += some;
    }
    return words;
}

// Puts the option's value where the table says; an error in `error`.
void take(const QCommandLineParser &parser, const Option &option, CommandLine &line, QString &error)
{
    const QStringList values = parser.values(optionName(option));
    // Given more than once, the last one counts, unless the values add up.
    const QString last = values.isEmpty() ? QString() : values.constLast();
    std::visit(
        [&](auto into) {
            using Into = decltype(into);
            if constexpr (std::is_same_v<Into, bool CommandLine::*>)
                line.*into = true;
            else if constexpr (std::is_same_v<Into, quint64 CommandLine::*>)
                line.*into = positiveNumber(last, option, error);
            else if constexpr (std::is_same_v<Into, QString CommandLine::*>)
                line.*into = option.value == OptionValue::File ? fileValue(last, option, line, error)
                                                               : searchText(last, option.action, error);
            else if constexpr (std::is_same_v<Into, QStringList CommandLine::*>)
                line.*into = wordsValue(values, option, error);
        },
        option.into);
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
    describeOptions(parser);
    if (!parser.parse(arguments))
        return failure(parseError(parser, arguments));
    CommandLine line;
    // --help and --version win over everything else, in the table's order.
    for (const Option &option : options()) {
        if ((option.action == Search::Help || option.action == Search::Version) && given(parser, option)) {
            line.action = option.action;
            return line;
        }
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return failure(QStringLiteral("Only one FILE may be given; got %1.").arg(files.size()));
    if (!files.isEmpty() && files.constFirst().isEmpty())
        return failure(QStringLiteral("The FILE name is empty."));
    line.file = files.value(0);
    QString error;
    line.action = searchAsked(parser, error);
    if (error.isEmpty())
        error = wrongCombination(parser, line.action);
    for (const Option &option : options()) {
        if (error.isEmpty() && given(parser, option))
            take(parser, option, line, error);
    }
    if (!error.isEmpty())
        return failure(error);
    if (line.best && line.limit == 0)
        line.limit = kBestLimit;
    return line;
}

QString wordListArgument(const CommandLine &line)
{
    if (line.file.isEmpty())
        return QStringLiteral("dict.txt");
    if (line.file == QLatin1String("-"))
        return kStandardInputName;
    return line.file;
}

} // namespace quorvella
