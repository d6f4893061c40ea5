// quorvella-bench FILE PATTERN: one search as the window runs it; the matches on
// standard output, one a line, in UTF-8. With --build: the block loop it runs.
#include "filename.h"
#include "scanner.h"
#include "searchfile.h"
#include "wordlist.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--build") == 0) {
        // The block loop this processor runs, for the benchmark's record.
        const char *names[] = {"portable", "AVX2", "AVX-512"};
        std::printf("%s\n", names[static_cast<int>(quorvella::scanBuilds().back())]);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvella-bench FILE PATTERN | --build\n");
        return 2;
    }
    try {
        const quorvella::TextCollator collator;
        const quorvella::SortedWords results = quorvella::searchWordList(quorvella::fileNameFromBytes(argv[1]),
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
