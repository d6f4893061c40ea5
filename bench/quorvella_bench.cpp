// quorvella-bench FILE PATTERN: one search as the window runs it; the matches on
// standard output, one a line, in UTF-8.
#include "searchfile.h"
#include "wordlist.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvella-bench FILE PATTERN\n");
        return 2;
    }
    try {
        const quorvella::TextCollator collator;
        const quorvella::SortedWords results = quorvella::searchWordList(QString::fromLocal8Bit(argv[1]),
                                                                         QString::fromLocal8Bit(argv[2]), collator);
        std::string out;
        for (size_t i = 0; i < results.size(); ++i) {
            out += results[i];
            out += '\n';
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const quorvella::SearchError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
