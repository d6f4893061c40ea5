// The sources of a search's bytes: a regular file read in two halves on two threads, and a stream read as its bytes
// come.
#pragma once

#include "match.h"
#include "wordtest.h"
#include "matches.h"
#include "scanoptions.h"
#include "throttle.h"
#include "wordlist.h"

namespace quorvella {

// The matches of a regular file, in file order but for repeats between its
// halves (the sort drops those).
WordBuffer scanRegular(const WordListFile &file, const WordTest &test, YieldThrottle &throttle,
                       const ScanOptions &options);
// The matches of a stream. The window gets control while it waits for bytes;
// when the throttle's stop check says so, the reading ends with SearchCancelled.
WordBuffer scanStream(WordListFile &file, const WordTest &test, YieldThrottle &throttle,
                      const ScanOptions &options);

// Reads the whole content and looks at nothing but where it ends, so that a
// search for a word no list can hold still meets the file's read errors.
void readRegularThrough(const WordListFile &file, YieldThrottle &throttle);
void readStreamThrough(WordListFile &file, YieldThrottle &throttle);

} // namespace quorvella
