// The terminal's one writer of results: line ends, flushing, a reader that left, write errors and the exit status.
#include "resultwriter.h"

#include "output.h"
#include "wordlist.h"

#include <cerrno>
#include <new>
#include <poll.h>

namespace quorvella {

namespace {

// Whether the reader of `fd` has gone (a pipe or socket closed at its other
// end), asked without writing.
bool readerGone(int fd)
{
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP));
}

} // namespace

ResultWriter::ResultWriter(int fd, char end) : fd_(fd), end_(end) { block_.reserve(kBlock + 4096); }

bool ResultWriter::take(std::span<const std::string_view> words)
{
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            block_ += ' ';
        block_ += words[i];
    }
    block_ += end_;
    ++taken_;
    if (block_.size() >= kBlock)
        return flush();
    return !failed();
}

bool ResultWriter::carryOn()
{
    const auto now = std::chrono::steady_clock::now();
    if (!block_.empty() && now - last_ >= kDue)
        return flush();
    if (now - lastAsked_ >= kAsk) {
        lastAsked_ = now;
        if (error_ == 0 && readerGone(fd_))
            error_ = EPIPE;
    }
    return !failed();
}

bool ResultWriter::flush()
{
    last_ = std::chrono::steady_clock::now();
    // Nothing more is written after a failure; its error is the one reported.
    if (error_ == 0 && !writeAll(fd_, block_))
        error_ = errno;
    block_.clear();
    return !failed();
}

FindStatus ResultWriter::finish(int err)
{
    flush();
    // The reader has had enough (| head -1): not an error.
    if (failed() && error_ != EPIPE) {
        report(err, QStringLiteral("Cannot write the results. %1").arg(errorText(error_)));
        return kFindFailed;
    }
    return taken_ > 0 ? kFound : kNoneFound;
}

FindStatus ResultWriter::fail(int err, const QString &text)
{
    flush();
    report(err, text);
    return kFindFailed;
}

FindStatus writeResults(int out, int err, char end, const std::function<void(ResultSink &)> &search)
{
    ResultWriter writer(out, end);
    try {
        search(writer);
    } catch (const SearchCancelled &) {
        // The writer stopped the search: it knows why.
    } catch (const SearchError &e) {
        return writer.fail(err, e.text());
    } catch (const std::bad_alloc &) {
        return writer.fail(err, QStringLiteral("Out of memory"));
    }
    return writer.finish(err);
}

} // namespace quorvella
