// The scanning search's entry points: a word list file, or content already in memory.
#include "scanner.h"

#include "bytesources.h"
#include "wordscanner.h"
#include "workers.h"

#include <future>

namespace quorvella {

WordBuffer findMatchesIn(std::string_view content, const WordTest &test, YieldThrottle &throttle,
                         const ScanOptions &options)
{
    if (!test.canMatch())
        return {};
    for (Encoding enc : {Encoding::Utf8, Encoding::Cp1252}) {
        Scanner scanner(test, throttle, enc, options, Scanner::From::ContentStart, content.size());
        scanner.push(reinterpret_cast<const unsigned char *>(content.data()), content.size(), true);
        if (!scanner.invalid())
            return scanner.matches();
    }
    return {};
}

WordBuffer findMatches(WordListFile &file, const WordTest &test, YieldThrottle &throttle,
                       const ScanOptions &options)
{
    if (!file.isRegular()) {
        if (!test.canMatch()) {
            readStreamThrough(file, throttle);
            return {};
        }
        return scanStream(file, test, throttle, options);
    }
    // A read from a slow disk can take long: files are read on other threads
    // while this one goes on yielding to the window.
    auto work = runAside([&file, &test, options] {
        YieldThrottle silent({});
        if (!test.canMatch()) {
            readRegularThrough(file, silent);
            return WordBuffer();
        }
        return scanRegular(file, test, silent, options);
    });
    try {
        while (work.wait_for(YieldThrottle::kInterval) != std::future_status::ready)
            throttle.yieldNow();
    } catch (...) {
        // The work reads the caller's file with the caller's test: it ends before they can go.
        work.wait();
        throw;
    }
    return work.get();
}

} // namespace quorvella
