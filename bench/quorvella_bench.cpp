// quorvella-bench FILE PATTERN: one search as the window runs it; the matches on
// standard output, one a line, in UTF-8. With --build: the block loop it runs;
// with --piece BYTES: how much it reads at a time; with --loop 0, 1 or 2: the
// portable, AVX2 or AVX-512 block loop; with --gather 0: the wide loops as
// they run where gathering bits is slow (AMD before Zen 3); with --within:
// the words within the letters PATTERN (as `quorvella --within`) instead;
// with --groups FILE: the sets of anagrams (as `quorvella --groups`).
#include "filename.h"
#include "groups.h"
#include "scanner.h"
#include "searchfile.h"
#include "text.h"
#include "within.h"
#include "wordlist.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--build") == 0) {
        // The block loop this processor runs, for the benchmark's record.
        const char *names[] = {"portable", "AVX2", "AVX-512"};
        std::printf("%s\n", names[static_cast<int>(quorvella::scanBuilds().back())]);
        return 0;
    }
    // --piece N: read N bytes at a time, to weigh piece sizes against each other.
    quorvella::ScanOptions options;
    bool within = false, groups = false;
    // --loop 0|1|2: the portable, AVX2 or AVX-512 block loop, where the processor runs it.
    for (;;) {
        if (argc >= 5 && std::strcmp(argv[1], "--piece") == 0)
            options.pieceSize = std::max<size_t>(64, std::strtoull(argv[2], nullptr, 10));
        else if (argc >= 5 && std::strcmp(argv[1], "--loop") == 0)
            options.build = static_cast<quorvella::ScanBuild>(std::min(2, std::atoi(argv[2])));
        else if (argc >= 5 && std::strcmp(argv[1], "--gather") == 0)
            options.gatherBits = std::atoi(argv[2]) != 0;
        else if (argc == 3 && std::strcmp(argv[1], "--groups") == 0) {
            groups = true;
            --argc;
            ++argv;
            break;
        } else if (argc >= 4 && std::strcmp(argv[1], "--within") == 0) {
            within = true;
            --argc;
            ++argv;
            continue;
        } else
            break;
        argv += 2;
        argc -= 2;
    }
    if (argc != (groups ? 2 : 3)) {
        std::fprintf(stderr,
                     "usage: quorvella-bench [--piece BYTES] [--loop 0|1|2] [--gather 0|1] [--within] FILE PATTERN"
                     " | [...] --groups FILE | --build\n");
        return 2;
    }
    try {
        const quorvella::TextCollator collator;
        std::string out;
        const auto write = [&](const auto &results) {
            for (size_t i = 0; i < results.size(); ++i) {
                out += results[i];
                out += '\n';
            }
        };
        if (groups) {
            quorvella::WordListFile file(quorvella::fileNameFromBytes(argv[1]));
            const quorvella::AnagramGroups sets(file, collator, options);
            for (size_t i = 0; i < sets.size(); ++i) {
                for (const std::string_view w : sets.group(i)) {
                    out += w;
                    out += ' ';
                }
                out.back() = '\n';
            }
        } else if (within) {
            quorvella::WordListFile file(quorvella::fileNameFromBytes(argv[1]));
            const quorvella::WithinQuery query{
                quorvella::lowercase(quorvella::toText(QString::fromLocal8Bit(argv[2]))), 2};
            write(quorvella::wordsWithin(file, query, collator, options));
        } else {
            write(quorvella::searchWordList(quorvella::fileNameFromBytes(argv[1]), QString::fromLocal8Bit(argv[2]),
                                            collator, {}, options));
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    } catch (const quorvella::SearchError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
