// The build of the block loop a search runs: chosen from a processor's features, and against what this processor
// itself reports in /proc/cpuinfo.
#include "processor.h"
#include "scanner.h"
#include "searchfile.h"
#include "testutil.h"

#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

using namespace quorvella;
using namespace quorvella::test;

namespace {

// The first processor's lines of /proc/cpuinfo: its flags, vendor and family.
struct CpuInfo
{
    bool read = false;
    std::set<std::string> flags;
    std::string vendor;
    int family = 0;

    bool has(std::initializer_list<const char *> names) const
    {
        for (const char *n : names) {
            if (!flags.contains(n))
                return false;
        }
        return true;
    }
};

CpuInfo cpuInfo()
{
    CpuInfo info;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (info.read && line.empty())
                break; // the first processor's lines end here
            continue;
        }
        std::string key = line.substr(0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
            key.pop_back();
        const std::string value = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
        if (key == "flags") {
            std::istringstream words(value);
            for (std::string f; words >> f;)
                info.flags.insert(f);
            info.read = true;
        } else if (key == "vendor_id") {
            info.vendor = value;
        } else if (key == "cpu family") {
            info.family = std::stoi(value);
        }
    }
    return info;
}

// The build the flags call for: the wide builds are compiled for the
// x86-64-v3 and x86-64-v4 levels, and need every feature of theirs. (LZCNT,
// "abm", is left out: virtual machines may not list it, though every
// processor with AVX2 has it.)
ScanBuild buildTheFlagsCallFor(const CpuInfo &cpu)
{
#if QUORVELLA_WIDE_BUILDS
    const bool v3 = cpu.has({"avx", "avx2", "bmi1", "bmi2", "f16c", "fma", "movbe", "xsave"});
    const bool v4 = v3 && cpu.has({"avx512f", "avx512bw", "avx512cd", "avx512dq", "avx512vl"});
    return v4 ? ScanBuild::Avx512 : v3 ? ScanBuild::Avx2 : ScanBuild::Portable;
#else
    (void)cpu;
    return ScanBuild::Portable;
#endif
}

TEST(BuildChoice, TheBestBuildIsTheOneTheProcessorReports)
{
    const CpuInfo cpu = cpuInfo();
    if (!cpu.read)
        GTEST_SKIP() << "no /proc/cpuinfo";
    const ScanBuild best = buildTheFlagsCallFor(cpu);
    EXPECT_EQ(int(bestScanBuild()), int(best));
    EXPECT_EQ(int(scanBuildFor(processorFeatures())), int(best));
    EXPECT_EQ(int(ScanOptions{}.build), int(best));
    // The differential tests run every build this list names.
    std::vector<ScanBuild> expected{ScanBuild::Portable};
    if (best >= ScanBuild::Avx2)
        expected.push_back(ScanBuild::Avx2);
    if (best >= ScanBuild::Avx512)
        expected.push_back(ScanBuild::Avx512);
    EXPECT_EQ(scanBuilds(), expected);
    EXPECT_EQ(int(runnableBuild(ScanBuild::Avx512)), int(best));
    EXPECT_EQ(int(runnableBuild(ScanBuild::Portable)), int(ScanBuild::Portable));
}

// Every kind of processor, whatever this one is: the best build it runs, and
// whether bits are gathered there.
TEST(BuildChoice, EachKindOfProcessorGetsItsBuild)
{
    struct Case
    {
        const char *what;
        ProcessorFeatures features;
        ScanBuild build;
        bool gather;
    };
    const Case cases[] = {
        {"AVX-512, fast PEXT", {.avx2 = true, .avx512 = true, .fastPext = true}, ScanBuild::Avx512, true},
        {"AVX-512, slow PEXT", {.avx2 = true, .avx512 = true, .fastPext = false}, ScanBuild::Avx512, false},
        {"AVX2 only, fast PEXT", {.avx2 = true, .avx512 = false, .fastPext = true}, ScanBuild::Avx2, true},
        {"AVX2 only, slow PEXT", {.avx2 = true, .avx512 = false, .fastPext = false}, ScanBuild::Avx2, false},
        // AVX-512 without the rest of AVX2's level runs neither wide build.
        {"AVX-512 alone", {.avx2 = false, .avx512 = true, .fastPext = true}, ScanBuild::Portable, false},
        {"neither, fast PEXT", {.avx2 = false, .avx512 = false, .fastPext = true}, ScanBuild::Portable, false},
        {"neither", {}, ScanBuild::Portable, false},
    };
    for (const Case &c : cases) {
#if QUORVELLA_WIDE_BUILDS
        const ScanBuild build = c.build;
        const bool gather = c.gather;
#else
        // Without the wide builds compiled in, every processor runs the portable one.
        const ScanBuild build = ScanBuild::Portable;
        const bool gather = false;
#endif
        EXPECT_EQ(int(scanBuildFor(c.features)), int(build)) << c.what;
        EXPECT_EQ(gathersBitsFastOn(c.features), gather) << c.what;
    }
}

// PEXT is slow on AMD processors before Zen 3 (family 19h), fast on Intel's.
TEST(BuildChoice, PextIsFastFromZen3OnAndOnIntel)
{
    const std::tuple<const char *, unsigned, bool> cases[] = {
        {"GenuineIntel", 6, true},     {"AuthenticAMD", 0x15, false},
        {"AuthenticAMD", 0x17, false}, {"AuthenticAMD", 0x18, false},
        {"AuthenticAMD", 0x19, true},  {"AuthenticAMD", 0x1A, true},
        {"HygonGenuine", 0x18, false}, {"", 0x19, false},
    };
    for (const auto &[vendor, family, fast] : cases)
        EXPECT_EQ(pextIsFast(vendor, family), fast) << vendor << " family " << family;
}

TEST(BuildChoice, BitsAreGatheredWhereThatIsFast)
{
    const CpuInfo cpu = cpuInfo();
    if (!cpu.read)
        GTEST_SKIP() << "no /proc/cpuinfo";
    // Intel, and AMD from Zen 3 (family 25) on; not before AVX2's level.
    const bool fast = buildTheFlagsCallFor(cpu) >= ScanBuild::Avx2
        && (cpu.vendor == "GenuineIntel" || (cpu.vendor == "AuthenticAMD" && cpu.family >= 25));
    EXPECT_EQ(gathersBitsFast(), fast) << cpu.vendor << " family " << cpu.family;
#if QUORVELLA_WIDE_BUILDS
    EXPECT_EQ(processorFeatures().fastPext, pextIsFast(cpu.vendor, unsigned(cpu.family)))
        << cpu.vendor << " family " << cpu.family;
#endif
    EXPECT_EQ(ScanOptions{}.gatherBits, fast);
}

// Each build asked for runs its own loop, and nothing else; a search with the
// default options, in memory or from a file, runs the best one.
TEST(BuildChoice, EachSearchRunsTheLoopOfItsBuild)
{
    const std::string content = std::string(200, 'x') + "\nlisten silent\n";
    const PatternMatcher matcher(U"listen");
    YieldThrottle throttle({});
    const auto runs = [] {
        return std::vector<uint64_t>{blockLoopRuns(ScanBuild::Portable), blockLoopRuns(ScanBuild::Avx2),
                                     blockLoopRuns(ScanBuild::Avx512)};
    };
    const auto expectOnly = [&runs](ScanBuild build, const std::vector<uint64_t> &before, const char *what) {
        const std::vector<uint64_t> after = runs();
        for (int b = 0; b < 3; ++b) {
            if (b == int(build))
                EXPECT_GT(after[b], before[b]) << what << ": build " << int(build) << " did not run";
            else
                EXPECT_EQ(after[b], before[b]) << what << ": build " << b << " ran instead of " << int(build);
        }
    };
    for (const ScanBuild build : scanBuilds()) {
        const auto before = runs();
        EXPECT_EQ(findMatchesIn(content, matcher, throttle, ScanOptions{.build = build}).size(), 2u);
        expectOnly(build, before, "in memory");
    }
    auto before = runs();
    findMatchesIn(content, matcher, throttle);
    expectOnly(bestScanBuild(), before, "default options");

    TempFiles files;
    const QString path = files.write("list.txt", content);
    before = runs();
    EXPECT_EQ(searchWordList(path, "listen", TextCollator()).size(), 2u);
    expectOnly(bestScanBuild(), before, "the window's search");
}

} // namespace
