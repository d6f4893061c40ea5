// How a search reads its list: the options a caller may set, with defaults that suit the processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvella {

// The builds of the block loop: for any processor, for processors with AVX2,
// and for those with AVX-512.
enum class ScanBuild { Portable, Avx2, Avx512 };

// The builds this processor runs, the plainest first.
std::vector<ScanBuild> scanBuilds();

// The best build this processor runs.
ScanBuild bestScanBuild();

// Whether gathering and scattering bits (BMI2's PEXT and PDEP) is fast here:
// a few cycles on Intel processors and on AMD ones from Zen 3 on, hundreds on
// earlier AMD processors.
bool gathersBitsFast();

struct ScanOptions
{
    // How many bytes are read at a time (64 at least). A piece small enough
    // to stay in the core's own cache between the kernel's copy and the scan
    // is scanned faster on AMD EPYC (1 MiB: 39 to 43 ms for 100 MB, 64 KiB:
    // 36 ms); Intel showed no difference. Tests cut small lists into many
    // pieces with a small size.
    size_t pieceSize = size_t(64) << 10;
    // The block loop: this build, or the best below it that the processor runs.
    ScanBuild build = bestScanBuild();
    // Whether the wide builds gather the bytes that count with PEXT in blocks
    // holding punctuation or UTF-8, or find the words there one by one.
    bool gatherBits = gathersBitsFast();
    // A regular file of at least this many bytes is read in two halves on two
    // threads; below it a second thread costs more than it saves.
    uint64_t splitMinimum = uint64_t(4) << 20;
};

} // namespace quorvella
