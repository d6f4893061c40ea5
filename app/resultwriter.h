// The terminal's one writer of results: line ends, flushing, a reader that left, write errors and the exit status.
#pragma once

#include "resultsink.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvella {

// Exit statuses, as grep's.
enum FindStatus { kFound = 0, kNoneFound = 1, kFindFailed = 2 };

// Each result on a line of its own, in UTF-8, closed with `end` ('\n', or
// NUL for --null); the words of a phrase or a set are set apart by one
// space. Lines are gathered into large writes; what is gathered is also
// handed on every few milliseconds, so that a reader sees the first lines at
// once. A reader that left (| head -1) or a failed write ends the results.
class ResultWriter : public ResultSink
{
public:
    ResultWriter(int fd, char end);

    bool take(std::span<const std::string_view> words) override;
    // Writes what is gathered when a while has passed since the last write;
    // between writes, asks now and then whether the reader is still there,
    // so that a search whose reader left ends at once.
    bool carryOn() override;

    // The search is over: writes what is gathered, then reports a failed
    // write on `err` (a reader that left is none). The exit status: whether
    // any result came.
    FindStatus finish(int err);
    // The search ended with an error: writes what is gathered and reports `text`.
    FindStatus fail(int err, const QString &text);

private:
    bool flush();
    bool failed() const { return error_ != 0; }

    static constexpr size_t kBlock = size_t(1) << 16;
    static constexpr std::chrono::milliseconds kDue{20};
    static constexpr std::chrono::milliseconds kAsk{2};
    int fd_;
    char end_;
    std::string block_;
    // The first failed write's error, the one reported; EPIPE once the reader left.
    int error_ = 0;
    uint64_t taken_ = 0;
    // The first batch is written as soon as it is complete.
    std::chrono::steady_clock::time_point last_{};
    std::chrono::steady_clock::time_point lastAsked_{};
};

// Runs a terminal search into a writer on `out` whose lines end with `end`:
// its errors reported on `err` in the window's words, its exit status decided
// by the writer.
FindStatus writeResults(int out, int err, char end, const std::function<void(ResultSink &)> &search);

} // namespace quorvella
