// The option table as Qt's command-line parser reads it, with Qt's own options beside it.
#include "optionsyntax.h"

namespace quorvella {

namespace {

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

void addQtOptions(QCommandLineParser &parser)
{
    for (std::string_view name : kQtOptionsWithValue) {
        QCommandLineOption option(fromView(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (std::string_view name : kQtFlags) {
        QCommandLineOption option(fromView(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

QString optionName(const Option &option) { return fromView(option.name); }

void describeOptions(QCommandLineParser &parser)
{
    // "-platform" is one option, as Qt reads it, not -p -l -a ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const Option &option : options()) {
        QStringList names;
        if (option.letter != 0)
            names << QString(QLatin1Char(option.letter));
        names << optionName(option);
        parser.addOption(QCommandLineOption(names, fromView(helpLine(option)), fromView(option.valueName)));
    }
    parser.addPositionalArgument(fromView(kFileOperand.name), fromView(kFileOperand.help),
                                 fromView(kFileOperand.syntax));
    addQtOptions(parser);
}

} // namespace quorvella
