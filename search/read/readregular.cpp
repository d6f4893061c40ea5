// A regular file as a source of bytes: read through the scanner's buffer, a large one in two halves on two threads.
#include "bytesources.h"

#include "wordrules.h"
#include "wordscanner.h"
#include "workers.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace quorvella {

namespace {

// Bytes [from, to) of a file; `to` may lie beyond its end.
struct Range
{
    uint64_t from;
    uint64_t to;
};

// Reads a range of a regular file through the scanner's own buffer, up to its
// end or the content's. False when `stop` said that the content ended before
// the range.
bool scanRange(const WordListFile &file, Range range, Scanner &scanner, const std::atomic<bool> *stop = nullptr)
{
    for (uint64_t offset = range.from;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(scanner.room(), range.to - offset));
        const size_t r = want ? file.readAt(scanner.space(), want, offset) : 0;
        offset += r;
        const bool final = r == 0 || offset >= range.to;
        scanner.commit(r, final);
        if (scanner.invalid() || scanner.ended() || final)
            return true;
    }
}

// Joins the words of a file's second half to those of its first, in file
// order. Words of the second half already found in the first are left out
// while that pays: when most words repeat, as they do for patterns that
// match many, the sort then has half the work. When most are new, the rest
// are joined as they are; the sort drops any repeats itself.
WordBuffer joinHalves(MatchSet &first, WordBuffer &&second)
{
    constexpr size_t kTrial = 4096;
    const size_t before = first.count();
    size_t i = 0;
    for (; i < second.size(); ++i) {
        if (i == kTrial && (first.count() - before) * 2 > kTrial)
            break;
        first.insert(second[i]);
    }
    WordBuffer out = first.take();
    if (i < second.size())
        out.append(second, i);
    return out;
}

struct Split
{
    uint64_t at = 0; // 0: no split
    Scanner::From from = Scanner::From::LineStart;
};

// Where the second half of the file starts: from the middle on, just after the
// first line end, or after the first space that follows a word's last character.
Split splitPoint(const WordListFile &file, uint64_t size, uint64_t minimum)
{
    if (size < minimum)
        return {};
    unsigned char window[1 << 16];
    const uint64_t mid = size / 2;
    const size_t r = file.readAt(window, sizeof window, mid);
    for (size_t i = 1; i < r; ++i) {
        if (isLineEnd(window[i]))
            return {mid + i + 1, Scanner::From::LineStart};
        if (isWordSeparator(window[i]) && !isTrimmed(window[i - 1]))
            return {mid + i + 1, Scanner::From::MidLine};
    }
    return {};
}

// What the second half's thread found.
struct Half
{
    bool invalid = false; // not UTF-8 after all
    WordBuffer words;
};

} // namespace

WordBuffer scanRegular(const WordListFile &file, const WordTest &test, YieldThrottle &throttle,
                       const ScanOptions &options)
{
    const uint64_t size = file.size();
    const Split split = splitPoint(file, size, options.splitMinimum);
    for (Encoding enc : {Encoding::Utf8, Encoding::Cp1252}) {
        if (split.at == 0) {
            Scanner whole(test, throttle, enc, options, Scanner::From::ContentStart, size);
            scanRange(file, {0, UINT64_MAX}, whole);
            if (!whole.invalid())
                return whole.matches();
            continue;
        }
        // Both halves at once, the second on a thread of its own. A NUL in
        // the first half ends the content, so the second half then stops early.
        std::atomic<bool> firstEnded{false};
        auto second = runAside([&file, &test, &options, enc, split, size, &firstEnded] {
            YieldThrottle silent({});
            Scanner scanner(test, silent, enc, options, split.from, size - std::min(split.at, size));
            if (!scanRange(file, {split.at, UINT64_MAX}, scanner, &firstEnded))
                return Half{};
            return Half{scanner.invalid(), scanner.matches()};
        });
        Scanner first(test, throttle, enc, options, Scanner::From::ContentStart, split.at);
        try {
            scanRange(file, {0, split.at}, first);
        } catch (...) {
            firstEnded = true;
            second.wait();
            throw;
        }
        if (first.ended() || first.invalid()) {
            // The second half is not needed: past a NUL it is not content, and
            // 8-bit text is read again from the start. What it met, a read
            // error included, does not count.
            firstEnded = true;
            second.wait();
            if (first.ended())
                return first.matches();
            continue;
        }
        Half rest = second.get();
        if (rest.invalid)
            continue;
        return joinHalves(first.found(), std::move(rest.words));
    }
    return {};
}

void readRegularThrough(const WordListFile &file, YieldThrottle &throttle)
{
    constexpr size_t kPiece = size_t(1) << 20;
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kPiece]);
    for (uint64_t offset = 0;;) {
        const size_t r = file.readAt(buf.get(), kPiece, offset);
        if (r == 0 || std::memchr(buf.get(), 0, r))
            return;
        offset += r;
        throttle.check();
    }
}

} // namespace quorvella
