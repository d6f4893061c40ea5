// The command line: what the user asked the program for.
#pragma once

#include <QString>
#include <QStringList>

namespace quorvella {

struct CommandLine
{
    enum class Action { Window, Find, Within, Phrases, Groups, Help, Version, Error };
    Action action = Action::Window;
    // The word list named, as fileNameFromBytes carries it; empty when none
    // was given. "-" is standard input.
    QString file;
    // --find's pattern, decoded as the word lists are; also --within's
    // letters and --phrases' phrase, their spaces taken out.
    QString pattern;
    // --min-length, --max-words and --limit (0: none given; with --best, 20
    // is the default); --with's words.
    quint64 minLength = 0;
    quint64 maxWords = 0;
    quint64 limit = 0;
    QStringList with;
    // --best: the results ranked by how common their words are; --common's
    // list of words in order of commonness (empty: scowl's lists);
    // --without's words.
    bool best = false;
    QString common;
    QStringList without;
    // -0, --null: each result ends with a NUL instead of a line end.
    bool nullEnded = false;
    // What is wrong with the command line, in one line (Action::Error).
    QString error;
};

// The arguments as given, every byte kept (see fileNameFromBytes).
QStringList argumentsFromBytes(int argc, const char *const *argv);
// Reads the arguments, the program's name first. Qt's own options (-platform,
// -style, ...) are accepted and left to the application object.
CommandLine parseCommandLine(const QStringList &arguments);

QString helpText();
QString usageText();
QString versionText();

// The file named on the command line as the search opens it: standard input
// for "-", dict.txt in the current folder when none was given.
QString wordListArgument(const CommandLine &line);

} // namespace quorvella
