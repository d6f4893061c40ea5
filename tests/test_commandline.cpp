// The command line as the option table reads it: -0/--null, and the options every search takes.
#include "commandline.h"

#include <gtest/gtest.h>

namespace quorvella {
namespace {

CommandLine parsed(QStringList arguments)
{
    arguments.prepend(QStringLiteral("quorvella"));
    return parseCommandLine(arguments);
}

struct NullCase
{
    QStringList arguments;
    CommandLine::Action action;
};

// Every terminal search takes -0 and --null, given once or more, before or after the search.
TEST(CommandLine, NullEndsTheLinesOfEverySearch)
{
    using A = CommandLine::Action;
    const NullCase cases[] = {
        {{"--find", "listen", "-0"}, A::Find},
        {{"--null", "--find", "listen", "words.txt"}, A::Find},
        {{"--within", "ab", "--null", "--null"}, A::Within},
        {{"-0", "--phrases", "ab", "--best", "--limit", "3"}, A::Phrases},
        {{"--groups", "-0", "--null", "-"}, A::Groups},
    };
    for (const NullCase &c : cases) {
        const CommandLine line = parsed(c.arguments);
        EXPECT_EQ(line.action, c.action) << c.arguments.join(u' ').toStdString() << ": " << line.error.toStdString();
        EXPECT_TRUE(line.nullEnded) << c.arguments.join(u' ').toStdString();
    }
    for (const QStringList &arguments : {QStringList{"--find", "listen"}, QStringList{"--groups"}})
        EXPECT_FALSE(parsed(arguments).nullEnded) << arguments.join(u' ').toStdString();
}

// Without a search it is an error, as the other options of the searches are;
// a value after it is one too.
TEST(CommandLine, NullWithoutASearchIsAnError)
{
    const QString goesWith = QStringLiteral("--null goes with --find, --within, --phrases or --groups.");
    const std::pair<QStringList, QString> cases[] = {
        {{"-0"}, goesWith},
        {{"--null", "words.txt"}, goesWith},
        {{"words.txt", "-0", "-0"}, goesWith},
        {{"--null=yes", "--groups"}, QStringLiteral("Unexpected value after '--null'.")},
        {{"-0=", "--groups"}, QStringLiteral("Unexpected value after '-0'.")},
        {{"-00", "--groups"}, QStringLiteral("Unknown option '-00'.")},
    };
    for (const auto &[arguments, error] : cases) {
        const CommandLine line = parsed(arguments);
        EXPECT_EQ(line.action, CommandLine::Action::Error) << arguments.join(u' ').toStdString();
        EXPECT_EQ(line.error.toStdString(), error.toStdString()) << arguments.join(u' ').toStdString();
    }
    // --help and --version still win.
    EXPECT_EQ(parsed({"-0", "--help"}).action, CommandLine::Action::Help);
}

} // namespace
} // namespace quorvella
