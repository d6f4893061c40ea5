// The scanning search: the words of a word list that match a pattern, read straight from the list's bytes.
#pragma once

#include "match.h"
#include "wordtest.h"
#include "matches.h"
#include "scanoptions.h"
#include "text.h"
#include "throttle.h"
#include "wordlist.h"

#include <string_view>

// The path of the bytes from file to list. A source of bytes reads the file
// into a scanner's buffer a piece at a time: a regular file in two halves on
// two threads, a stream as its bytes come (readregular.cpp, readstream.cpp).
// The scanner, a word state machine (wordscanner.h), hands each piece to the
// block loop (blockloop.h), compiled once per processor family in its build's
// file (scan_portable.cpp, scan_avx2.cpp, scan_avx512.cpp); processor.cpp
// chooses the build. The loop classifies each 64-byte block into bit masks
// by the word rules (wordrules.h, blockmasks.h), checks UTF-8 as it goes
// (utf8blocks.h), and finds from the masks the words whose length lies in
// the word test's range (wordtest.h), asking the view of the piece
// (pieceview.h) what lies around a line's end. The word judge (wordjudge.h)
// decides them: the quick filter (quickfilter.h) short ASCII words at once,
// the others decoded, trimmed and tested. What a piece leaves open goes on
// to the next in the carry (wordcarry.h). The words kept go to the receiver
// of results, the match table (matchset.h), each once in the order first
// met; the caller sorts them for the list.

namespace quorvella {

// Every word of the file that the test accepts, lowercased and in UTF-8, in
// file order; a word that repeats an earlier one exactly is left out (but for
// repeats between the halves of a large file read by two threads, which the
// sort drops). Words are read exactly as ExtractWords would give them from the
// file's lowercased lines, but without building the lines and words: the bytes
// are read through a fixed buffer, classified in blocks, and only a word whose
// length can equal the pattern's is decoded. A stream is read as its bytes come, with
// the window getting control while it waits; when the throttle's stop check
// says so, the reading ends with SearchCancelled. A pattern no word can match
// still reads the content to its end.
WordBuffer findMatches(WordListFile &file, const WordTest &test, YieldThrottle &throttle,
                       const ScanOptions &options = {});

// The same over content already in memory (bytes up to the first NUL, or beyond).
WordBuffer findMatchesIn(std::string_view content, const WordTest &test, YieldThrottle &throttle,
                         const ScanOptions &options = {});

} // namespace quorvella
