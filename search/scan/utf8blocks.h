// The UTF-8 check of the block loop, one type per build, each carrying its state from block to block and piece to
// piece.
#pragma once

#include "text.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace quorvella {

// Any processor: the check byte by byte, from the first byte of 128 or above.
class PortableUtf8Check
{
public:
    // Whether the `realLen` bytes at q (`high`: those of 128 and above) can
    // follow the bytes checked before them.
    bool check(const unsigned char *q, size_t realLen, uint64_t high)
    {
        if (!high && !checker_.midSequence())
            return true;
        const size_t from = checker_.midSequence() ? 0 : std::countr_zero(high);
        return checker_.feed(q + from, realLen - from);
    }
    // Whether the bytes checked so far end inside a sequence.
    bool open() const { return checker_.midSequence(); }

private:
    Utf8Checker checker_;
};

// What the check a vector at a time keeps from block to block.
template <size_t Width> struct WideUtf8State
{
    // Where the bytes checked so far end: after a whole character, after the
    // first byte of a two-byte character, or elsewhere.
    enum class Tail : uint8_t { Whole, TwoByteLead, Other };

    alignas(Width) unsigned char prev[Width] = {}; // the last bytes checked
    alignas(Width) unsigned char incomplete[Width] = {}; // where they leave a sequence open
    Tail tail = Tail::Whole;
    // The last block checked held ASCII only: prev and incomplete are zero.
    bool ascii = true;
};

// Processors with AVX2 (Width 32) and with AVX-512 (Width 64): the check a
// vector at a time. `check` is defined in each build's own file, inside its
// target region, by the steps widebuild.h writes once for both (checkUtf8).
template <size_t Width> class WideUtf8Check
{
public:
    bool check(const unsigned char *q, size_t realLen, uint64_t high);
    bool open() const
    {
        return std::any_of(std::begin(state_.incomplete), std::end(state_.incomplete),
                           [](unsigned char c) { return c != 0; });
    }

private:
    WideUtf8State<Width> state_;
};

using Avx2Utf8Check = WideUtf8Check<32>;
using Avx512Utf8Check = WideUtf8Check<64>;

} // namespace quorvella
