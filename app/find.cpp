// The terminal search: one search of a word list, its results on standard output.
#include "find.h"

#include "collation.h"
#include "output.h"
#include "searchfile.h"
#include "wordlist.h"

#include <cerrno>
#include <new>
#include <string>

namespace quorvella {

FindStatus runFind(const QString &pattern, const QString &fileName, int out, int err)
{
    if (pattern.isEmpty())
        report(err, QStringLiteral("The pattern is empty: no word matches it"));
    SortedWords results;
    try {
        const TextCollator collator;
        // A search whose reader has gone ends, though it printed nothing yet.
        results = searchWordList(fileName, pattern, collator, [out] {
            if (readerGone(out))
                throw ReaderLeft{};
        });
    } catch (const ReaderLeft &) {
        return kNoneFound;
    } catch (const SearchError &e) {
        report(err, e.text());
        return kFindFailed;
    } catch (const std::bad_alloc &) {
        report(err, QStringLiteral("Out of memory"));
        return kFindFailed;
    }
    // In blocks, so that a list of millions of words needs no second copy.
    constexpr size_t kBlock = 1 << 16;
    std::string block;
    block.reserve(kBlock + 256);
    for (size_t i = 0; i < results.size(); ++i) {
        block += results[i];
        block += '\n';
        if (block.size() < kBlock && i + 1 < results.size())
            continue;
        if (!writeAll(out, block)) {
            // The reader has had enough (| head -1): not an error.
            if (errno == EPIPE)
                break;
            report(err,
                   QStringLiteral("Cannot write the results. %1").arg(errorText(errno)));
            return kFindFailed;
        }
        block.clear();
    }
    return results.empty() ? kNoneFound : kFound;
}

} // namespace quorvella
