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

#include <string_view>

namespace quorvella {

// What the processor offers that the choice of build turns on.
struct ProcessorFeatures
{
    // Every feature of the x86-64-v3 level (AVX2, BMI1 and BMI2, FMA, ...).
    bool avx2 = false;
    // Every feature of the x86-64-v4 level (AVX-512 F, BW, CD, DQ and VL).
    bool avx512 = false;
    // Whether BMI2's PEXT and PDEP take a few cycles rather than hundreds.
    bool fastPext = false;
};

// This processor's, read once.
ProcessorFeatures processorFeatures();

// The best build a processor with these features runs, of those compiled in.
ScanBuild scanBuildFor(const ProcessorFeatures &features);

// Whether the wide builds gather bits with PEXT on such a processor.
bool gathersBitsFastOn(const ProcessorFeatures &features);

// Gathering and scattering bits takes a few cycles on Intel processors and on
// AMD ones from Zen 3 (family 19h) on; earlier AMD processors take hundreds.
bool pextIsFast(std::string_view vendor, unsigned family);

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
