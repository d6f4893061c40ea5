// The word rules against the literal routines, and each build's block classification against the rules.
#include "blockmasks.h"
#include "extract.h"
#include "processor.h"
#include "reference.h"
#include "wordrules.h"

#include <gtest/gtest.h>
#include <random>

using namespace quorvella;

namespace {

// Every character up to U+017F, and a few further on, stands between and
// around letters; the rules must say what the literal routines do with it.
TEST(ScanRules, RulesAgreeWithTheLiteralRoutines)
{
    std::vector<char32_t> chars;
    for (char32_t c = 0; c < 0x180; ++c)
        chars.push_back(c);
    for (char32_t c : {U'\u2028', U'\u3000', U'\uFEFF', U'\uFF0C'})
        chars.push_back(c);
    for (char32_t c : chars) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        const Text between{U'a', c, U'b'}, around{c, U'a', c};
        TextList expected, got;
        reference::ExtractWords(between, expected);
        ExtractWords(between, got);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(expected.size() == 2, isWordSeparator(c));
        EXPECT_EQ(expected == TextList{U"ab"}, isRemovedPunctuation(c));

        expected.clear();
        got.clear();
        reference::ExtractWords(around, expected);
        ExtractWords(around, got);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(expected == TextList{U"a"}, isTrimmed(c) || isRemovedPunctuation(c));
    }
}

void expectSameMasks(ScanBuild build, const unsigned char *q, bool utf8)
{
    const Masks want = classifyBytes(q, utf8);
    const Masks got = classifyBlock(build, q, utf8);
    const std::string where = "build " + std::to_string(int(build)) + (utf8 ? ", UTF-8" : ", 8-bit");
    EXPECT_EQ(got.sep, want.sep) << where;
    EXPECT_EQ(got.cnt, want.cnt) << where;
    EXPECT_EQ(got.ctl, want.ctl) << where;
    EXPECT_EQ(got.high, want.high) << where;
    // Line ends and NULs are filled in where the loop reads them: line ends
    // where there are control characters to trim.
    const bool odd = want.ctl | want.high;
    if (want.ctl) {
        EXPECT_EQ(got.eol, want.eol) << where;
    }
    if (odd) {
        EXPECT_EQ(got.nul, want.nul) << where;
    }
}

// Every byte at every place of a block, in every build the processor runs.
TEST(ScanRules, EveryBuildClassifiesBlocksByTheRules)
{
    // Bytes at the classes' edges come often: around 32, the letters' ends in
    // both cases, the punctuation, DEL, the first bytes above ASCII, and the
    // edges of the continuation bytes.
    const std::vector<unsigned char> edges
        = {0,   1,   9,   10,  13,  30,  31,  32,  33,   ',',  '-',  '.',  '/',  ':',  ';',  '<',  '@',  'A',  'Z',
           '[', '`', 'a', 'z', '{', 126, 127, 128, 0x81, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    std::mt19937 rng(14);
    alignas(64) unsigned char block[64];
    for (const ScanBuild build : scanBuilds()) {
        for (bool utf8 : {true, false}) {
            for (unsigned start = 0; start < 256; start += 64) {
                for (unsigned i = 0; i < 64; ++i)
                    block[i] = static_cast<unsigned char>(start + i);
                expectSameMasks(build, block, utf8);
            }
            for (int round = 0; round < 2000; ++round) {
                for (unsigned char &b : block)
                    b = round % 2 ? static_cast<unsigned char>(rng()) : edges[rng() % edges.size()];
                // Blocks of plain text too, where the masks take their shortest path.
                if (round % 5 == 0) {
                    for (unsigned char &b : block)
                        b = b >= 128 || isControl(b) ? 'x' : b;
                }
                expectSameMasks(build, block, utf8);
                if (HasFailure())
                    return;
            }
        }
    }
}

} // namespace
