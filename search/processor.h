// What the processor reports, turned into choices: which build of the block loop runs, and whether bits are gathered
// fast.
#pragma once

#include "blockmasks.h"
#include "scanoptions.h"

// The builds for processors with AVX2 and with AVX-512 exist on x86-64, for
// compilers that take target attributes (GCC and clang).
#if defined(__x86_64__) && defined(__GNUC__)
#define QUORVELLA_WIDE_BUILDS 1
#else
#define QUORVELLA_WIDE_BUILDS 0
#endif

namespace quorvella {

// One type per build, each defined in its own file with its classification,
// its UTF-8 check and the block loop compiled for it.
struct PortableBuild;
struct Avx2Build;
struct Avx512Build;

// The build asked for, or the best below it that the processor runs.
ScanBuild runnableBuild(ScanBuild wanted);

// Counts the runs of blocks each build's loop has scanned in this process, so
// that a test can see which loop a search really ran.
void countBlockLoopRun(ScanBuild build);
uint64_t blockLoopRuns(ScanBuild build);

// One block classified by the given build's own code, which the processor
// must run: tests check each build against classifyBytes.
Masks classifyBlock(ScanBuild build, const unsigned char *q, bool utf8);
template <typename Build> Masks classifyBlockWith(const unsigned char *q, bool utf8);

} // namespace quorvella
