// quorvella-reference-bench FILE PATTERN: the same search by the literal
// routines the tests check against, for comparison.
#include "filename.h"
#include "reference.h"
#include "wordlist.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvella-reference-bench FILE PATTERN\n");
        return 2;
    }
    try {
        quorvella::WordListFile file(quorvella::fileNameFromBytes(argv[1]));
        const std::string content = file.readContent();
        for (const QString &r : quorvella::reference::search(content, QString::fromLocal8Bit(argv[2])))
            std::printf("%s\n", r.toUtf8().constData());
    } catch (const quorvella::SearchError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
