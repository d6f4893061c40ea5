#include "find.h"

#include "collation.h"
#include "searchfile.h"
#include "wordlist.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

namespace quorvella {

namespace {

// Writes all of `bytes`; false with errno set when the other end failed.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// As the window's error box shows it: closed with one period.
void report(int err, QString text)
{
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += u'.';
    writeAll(err, (QStringLiteral("quorvella: ") + text + u'\n').toStdString());
}

} // namespace

FindStatus runFind(const QString &pattern, const QString &fileName, int out, int err)
{
    if (pattern.isEmpty())
        report(err, QStringLiteral("The pattern is empty: no word matches it"));
    SortedWords results;
    try {
        const TextCollator collator;
        results = searchWordList(fileName, pattern, collator);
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
                   QStringLiteral("Cannot write the results. %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return kFindFailed;
        }
        block.clear();
    }
    return results.empty() ? kNoneFound : kFound;
}

} // namespace quorvella
