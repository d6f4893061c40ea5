// What the processor reports, turned into choices: which build of the block loop runs, and whether bits are gathered
// fast.
#include "processor.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

#if QUORVELLA_WIDE_BUILDS
#include <cpuid.h>
#endif

namespace quorvella {

namespace {

#if QUORVELLA_WIDE_BUILDS
// The builds are compiled for the x86-64-v3 and x86-64-v4 levels. Clang 14
// asks only for features, and knows neither LZCNT, MOVBE nor F16C: every
// processor with AVX2, BMI2 and FMA has those.
bool hasAvx2()
{
    __builtin_cpu_init(); // may run before the library's own start-up code
#if defined(__clang__)
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2")
        && __builtin_cpu_supports("fma");
#else
    return __builtin_cpu_supports("x86-64-v3");
#endif
}

bool hasAvx512()
{
    __builtin_cpu_init();
#if defined(__clang__)
    return hasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512vl");
#else
    return __builtin_cpu_supports("x86-64-v4");
#endif
}

bool hasFastPext()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return false;
    char vendor[12];
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const unsigned family = ((a >> 8) & 0xF) + (((a >> 8) & 0xF) == 0xF ? (a >> 20) & 0xFF : 0);
    return pextIsFast(std::string_view(vendor, 12), family);
}
#endif

} // namespace

bool pextIsFast(std::string_view vendor, unsigned family)
{
    return vendor == "GenuineIntel" || (vendor == "AuthenticAMD" && family >= 0x19);
}

ProcessorFeatures processorFeatures()
{
#if QUORVELLA_WIDE_BUILDS
    static const ProcessorFeatures features{hasAvx2(), hasAvx512(), hasFastPext()};
    return features;
#else
    return {};
#endif
}

ScanBuild scanBuildFor(const ProcessorFeatures &features)
{
#if QUORVELLA_WIDE_BUILDS
    // The AVX-512 build also runs AVX2's instructions.
    if (features.avx512 && features.avx2)
        return ScanBuild::Avx512;
    if (features.avx2)
        return ScanBuild::Avx2;
#else
    (void)features;
#endif
    return ScanBuild::Portable;
}

bool gathersBitsFastOn(const ProcessorFeatures &features)
{
    return scanBuildFor(features) >= ScanBuild::Avx2 && features.fastPext;
}

ScanBuild bestScanBuild() { return scanBuildFor(processorFeatures()); }

std::vector<ScanBuild> scanBuilds()
{
    std::vector<ScanBuild> out{ScanBuild::Portable};
    if (bestScanBuild() >= ScanBuild::Avx2)
        out.push_back(ScanBuild::Avx2);
    if (bestScanBuild() >= ScanBuild::Avx512)
        out.push_back(ScanBuild::Avx512);
    return out;
}

ScanBuild runnableBuild(ScanBuild wanted)
{
    // Each build runs wherever the next one does.
    return std::min(wanted, bestScanBuild());
}

bool gathersBitsFast() { return gathersBitsFastOn(processorFeatures()); }

namespace {

std::atomic<uint64_t> loopRuns[3];

} // namespace

void countBlockLoopRun(ScanBuild build) { loopRuns[static_cast<int>(build)].fetch_add(1, std::memory_order_relaxed); }

uint64_t blockLoopRuns(ScanBuild build) { return loopRuns[static_cast<int>(build)].load(std::memory_order_relaxed); }

Masks classifyBlock(ScanBuild build, const unsigned char *q, bool utf8)
{
#if QUORVELLA_WIDE_BUILDS
    switch (runnableBuild(build)) {
    case ScanBuild::Avx512:
        return classifyBlockWith<Avx512Build>(q, utf8);
    case ScanBuild::Avx2:
        return classifyBlockWith<Avx2Build>(q, utf8);
    case ScanBuild::Portable:
        break;
    }
#else
    (void)build;
#endif
    return classifyBlockWith<PortableBuild>(q, utf8);
}

} // namespace quorvella
