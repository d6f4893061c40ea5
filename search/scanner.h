#pragma once

#include "match.h"
#include "matches.h"
#include "text.h"
#include "throttle.h"
#include "wordlist.h"

#include <string>
#include <vector>

namespace quorvella {

// Every word of the file that the matcher accepts, lowercased and in UTF-8, in
// file order; a word that repeats an earlier one exactly is left out (but for
// repeats between the halves of a large file read by two threads, which the
// sort drops). Words are read exactly as ExtractWords would give them from the
// file's lowercased lines, but without building the lines and words: the bytes
// are read through a fixed buffer, classified in blocks, and only a word whose
// length can equal the pattern's is decoded. A stream is read as its bytes come, with
// the window getting control while it waits; when the throttle's stop check
// says so, the reading ends with SearchCancelled. A pattern no word can match
// still reads the content to its end.
WordBuffer findMatches(WordListFile &file, const PatternMatcher &matcher, YieldThrottle &throttle);

// The same over content already in memory (bytes up to the first NUL, or beyond).
WordBuffer findMatchesIn(std::string_view content, const PatternMatcher &matcher, YieldThrottle &throttle);

// The builds of the block loop: for any processor, for processors with AVX2,
// and for those with AVX-512.
enum class ScanBuild { Portable, Avx2, Avx512 };

// Chooses the block loop: the given build, or the best below it that the
// processor runs; returns the former choice. For tests, which check each
// against the same reference.
ScanBuild setScanBuild(ScanBuild build);

// The builds this processor runs, the plainest first.
std::vector<ScanBuild> scanBuilds();

// How many bytes a search reads at a time (at least 64); returns the former
// size. For tests, which cut small lists into many pieces.
size_t setChunkSize(size_t bytes);

} // namespace quorvella
