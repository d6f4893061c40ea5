// The program's entry: the command line, then the window or the terminal search.
#include "commandline.h"
#include "filename.h"
#include "find.h"
#include "helptext.h"
#include "openwindow.h"
#include "output.h"
#include "wordsearches.h"
#include "wordlist.h"

#include <QCoreApplication>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// --help and --version: a failed write is an error, as it is for --find's results.
int printOrReport(const QString &text, const QString &what)
{
    if (quorvella::writeAll(STDOUT_FILENO, text))
        return 0;
    quorvella::report(STDERR_FILENO, QStringLiteral("Cannot write %1. %2").arg(what, quorvella::errorText(errno)));
    return quorvella::kFindFailed;
}

// Standard descriptors that were closed are taken by /dev/null, opened the
// other way round, so that no file or socket the program opens later (the X
// server's connection) becomes standard input or output by chance, and using
// them still fails as a closed one does ("Bad file descriptor").
void holdClosedStandardDescriptors()
{
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    holdClosedStandardDescriptors();
    using Action = quorvella::CommandLine::Action;
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVELLA_VERSION));
    const quorvella::CommandLine line = quorvella::parseCommandLine(quorvella::argumentsFromBytes(argc, argv));
    switch (line.action) {
    case Action::Help:
        return printOrReport(quorvella::helpText(), QStringLiteral("the help text"));
    case Action::Version:
        return printOrReport(quorvella::versionText(), QStringLiteral("the version"));
    case Action::Error:
        quorvella::writeAll(STDERR_FILENO, QStringLiteral("quorvella: %1\n").arg(line.error) + quorvella::usageText()
                                               + QStringLiteral("Try 'quorvella --help' for more information.\n"));
        return 2;
    case Action::Find:
        // A closed pipe shows as a failed write, which ends the output quietly.
        std::signal(SIGPIPE, SIG_IGN);
        return quorvella::runFind(line, quorvella::wordListArgument(line), STDOUT_FILENO, STDERR_FILENO);
    case Action::Within:
    case Action::Phrases:
    case Action::Groups:
        std::signal(SIGPIPE, SIG_IGN);
        return quorvella::runWordSearch(line, quorvella::wordListArgument(line), STDOUT_FILENO, STDERR_FILENO);
    case Action::Window:
        break;
    }
    // A file named on the command line is taken as if chosen with Open: by
    // its full path, which the caption shows and the Open dialog starts from.
    const QString file =
        line.file.isEmpty() ? QString() : quorvella::absoluteFileName(quorvella::wordListArgument(line));
    return quorvella::runWindow(argc, argv, file, STDERR_FILENO);
}
