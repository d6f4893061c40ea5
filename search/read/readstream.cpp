// A stream as a source of bytes: read as its bytes come, with the window getting control while it waits.
#include "bytesources.h"

#include "wordscanner.h"

#include <cstring>
#include <memory>

namespace quorvella {

namespace {

constexpr size_t kStreamPiece = size_t(64) << 10;
constexpr int kStreamWaitMs = 10;

// Reads a stream piece by piece as its bytes come, handing control to the
// window while it waits; `take` gets each piece (empty and final at the end)
// and returns false when it needs no more. Closing the window ends the wait.
template <typename Take> void readStream(WordListFile &file, YieldThrottle &throttle, Take take)
{
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kStreamPiece]);
    for (;;) {
        const ptrdiff_t r = file.readSome(buf.get(), kStreamPiece);
        if (r < 0) {
            // The terminal's search waits as cat does, without waking; the
            // window's answers its events in between.
            file.waitReadable(throttle.attended() ? kStreamWaitMs : -1);
            throttle.yieldNow();
        } else {
            if (!take(buf.get(), static_cast<size_t>(r), r == 0) || r == 0)
                return;
            throttle.check();
        }
        if (throttle.stopRequested())
            throw SearchCancelled();
    }
}

} // namespace

WordBuffer scanStream(WordListFile &file, const WordTest &test, YieldThrottle &throttle,
                      const ScanOptions &options)
{
    // A stream cannot be read twice: both readings of its bytes run side by side.
    Scanner utf8(test, throttle, Encoding::Utf8, options), western(test, throttle, Encoding::Cp1252, options);
    readStream(file, throttle, [&](const unsigned char *p, size_t n, bool final) {
        // A NUL ends the content as soon as it comes, whether or not the writer goes on.
        if (const void *nul = std::memchr(p, 0, n)) {
            n = static_cast<size_t>(static_cast<const unsigned char *>(nul) - p);
            final = true;
        }
        if (!utf8.invalid())
            utf8.push(p, n, final);
        western.push(p, n, final);
        return !final && !(utf8.invalid() ? western.ended() : utf8.ended());
    });
    return utf8.invalid() ? western.matches() : utf8.matches();
}

void readStreamThrough(WordListFile &file, YieldThrottle &throttle)
{
    readStream(file, throttle, [](const unsigned char *p, size_t n, bool) { return !std::memchr(p, 0, n); });
}

} // namespace quorvella
