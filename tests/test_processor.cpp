// The build of the block loop a search runs, against what the processor itself reports in /proc/cpuinfo.
#include "processor.h"
#include "scanner.h"
#include "searchfile.h"
#include "testutil.h"

#include <fstream>
#include <set>
#include <sstream>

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

TEST(BuildChoice, BitsAreGatheredWhereThatIsFast)
{
    const CpuInfo cpu = cpuInfo();
    if (!cpu.read)
        GTEST_SKIP() << "no /proc/cpuinfo";
    // Intel, and AMD from Zen 3 (family 25) on; not before AVX2's level.
    const bool fast = buildTheFlagsCallFor(cpu) >= ScanBuild::Avx2
        && (cpu.vendor == "GenuineIntel" || (cpu.vendor == "AuthenticAMD" && cpu.family >= 25));
    EXPECT_EQ(gathersBitsFast(), fast) << cpu.vendor << " family " << cpu.family;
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
