// MatchPattern: fixed cases, length limits, and random pairs against the literal scan; lowercasing that leaves word
// shapes alone.
#include "match.h"
#include "reference.h"
#include "testutil.h"

#include <random>

using namespace quorvella;
using namespace quorvella::test;

namespace {

// A true row expects MatchPattern to give back the word itself, a false row an empty text.
struct MatchCase
{
    Text pattern;
    Text word;
    // An empty result stands for no match, so the row whose pattern and word are both empty has to
    // be false.
    bool matches;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MatchCase; without it a failing row would be printed as raw bytes.
void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << "pattern \"" << quorvella::test::utf8(c.pattern) << "\", word \"" << quorvella::test::utf8(c.word) << '"';
}

class MatchPatternCases : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(MatchPatternCases, DecidesLikeTheScan)
{
    const MatchCase &c = GetParam();
    const Text got = MatchPattern(c.word, c.pattern);
    EXPECT_EQ(utf8(got), c.matches ? utf8(c.word) : "");
    // Which check fails tells where to look: the first alone means both routines agree against the
    // table row, this one alone means the reference departs from a result the table accepts.
    EXPECT_EQ(got, reference::MatchPattern(c.word, c.pattern)) << "the reference disagrees with the table";
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchPatternCases,
                         ::testing::Values(MatchCase{U"listen", U"silent", true}, MatchCase{U"listen", U"enlist", true},
                                           MatchCase{U"listen", U"listens", false}, MatchCase{U"aab", U"abb", false},
                                           MatchCase{U"a??", U"axy", true}, MatchCase{U"???", U"a?b", true},
                                           MatchCase{U"???", U"ab", false}, MatchCase{U"", U"", false},
                                           MatchCase{U"a b", U"axb", false}, MatchCase{U"a?", U"a\t", false},
                                           MatchCase{U"a??", U"a\tb", true}, MatchCase{U"?a", U"\ta", true},
                                           MatchCase{U"a\t", U"\ta", true}, MatchCase{U"zerosd??", U"iodizers", true},
                                           MatchCase{U"zerosd??", U"odorizes", true},
                                           MatchCase{U"\u00e9t\u00e9", U"t\u00e9\u00e9", true},
                                           MatchCase{U"\u20ac?", U"x\u20ac", true}, MatchCase{U"Ab", U"ab", false}),
                         [](const ::testing::TestParamInfo<MatchCase> &info) {
                             // GoogleTest wants names that are unique in the suite and free of
                             // signs such as ? or a tab, so the pattern and word cannot serve as
                             // they stand.
                             return quorvella::test::caseName(info.index, info.param.pattern + U"_" + info.param.word);
                         });

TEST(MatchPatternLimits, LengthsAroundTheEightBitLimit)
{
    // With nothing but wildcards and equal lengths, length alone decides: 255 x's match, while 256
    // and 257 give an empty result although each x has a wildcard.
    const Text q255(255, U'?'), q256(256, U'?'), q257(257, U'?');
    EXPECT_FALSE(MatchPattern(Text(255, U'x'), q255).empty());
    EXPECT_TRUE(MatchPattern(Text(256, U'x'), q256).empty());
    EXPECT_TRUE(MatchPattern(Text(257, U'x'), q257).empty());
    EXPECT_TRUE(reference::MatchPattern(Text(256, U'x'), q256).empty());
    EXPECT_TRUE(reference::MatchPattern(Text(257, U'x'), q257).empty());
}

TEST(MatchPatternLimits, PatternIsNotChanged)
{
    const Text pattern = U"a?b";
    const Text copy = pattern;
    EXPECT_EQ(MatchPattern(U"bxa", pattern), U"bxa");
    // The same call again: if the first had used up letters in the caller's pattern, this one
    // would fail.
    EXPECT_EQ(MatchPattern(U"bxa", pattern), U"bxa");
    EXPECT_EQ(pattern, copy);
}

// Draws with replacement, so a character listed twice in the alphabet comes up twice as often. The
// alphabet must not be empty, or size() - 1 would wrap round to the largest size_t.
Text randomText(std::mt19937 &rng, const std::u32string &alphabet, size_t len)
{
    Text t;
    for (size_t i = 0; i < len; ++i)
        t.push_back(alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)]);
    return t;
}

// Many random and adversarial pairs against the literal scan: small alphabets
// make repeated letters and matches common, control characters make the order
// of the scan matter.
TEST(MatchPatternDifferential, AgreesWithTheLiteralScan)
{
    std::mt19937 rng(11);
    const std::u32string words = U"aab\t\x01?\u00e9\u20ac\U0001F600";
    // The space is in this alphabet but not in the one for words, and the wildcard takes two of
    // the ten places.
    const std::u32string patterns = U"ab??\t\x01\u00e9\u20ac \U0001F600";
    size_t matched = 0;
    for (int round = 0; round < 200000; ++round) {
        const size_t len = std::uniform_int_distribution<size_t>(0, 7)(rng);
        const Text pattern = randomText(rng, patterns, len);
        // In every seventeenth round the word is one character longer than the pattern, to try
        // unequal lengths; a round also divisible by three replaces it below.
        Text word = randomText(rng, words, len + (round % 17 == 0));
        if (round % 3 == 0) {
            // A permutation of the pattern with its wildcards filled in: a likely match.
            word = pattern;
            // The fillings come from the alphabet for words, which holds a question mark itself,
            // so a filled wildcard can still be one.
            for (char32_t &c : word)
                if (c == U'?')
                    c = words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(rng)];
            std::shuffle(word.begin(), word.end(), rng);
        }
        // Words never hold a space: spaces separate them.
        std::replace(word.begin(), word.end(), U' ', U'a');
        const Text expected = reference::MatchPattern(word, pattern);
        matched += !expected.empty();
        ASSERT_EQ(MatchPattern(word, pattern), expected)
            << "word \"" << utf8(word) << "\" pattern \"" << utf8(pattern) << "\"";
    }
    // Without this floor the test could pass on pairs that both sides reject. It asks for more
    // than one round in twenty; matches of empty texts cannot be counted, as their result is
    // empty.
    EXPECT_GT(matched, 10000u) << "the generator should produce plenty of matches";
}

TEST(MatchPatternDifferential, LongPatterns)
{
    std::mt19937 rng(5);
    const std::u32string alphabet = U"ab?\t";
    for (size_t len : {254u, 255u, 256u, 300u}) {
        for (int round = 0; round < 50; ++round) {
            const Text pattern = randomText(rng, alphabet, len);
            // The word keeps the pattern's own characters, question marks included, in another
            // order, so the lengths agree and only the 255 limit and the scan decide.
            Text word = pattern;
            std::shuffle(word.begin(), word.end(), rng);
            ASSERT_EQ(MatchPattern(word, pattern), reference::MatchPattern(word, pattern)) << len;
        }
    }
}

TEST(MatchPatternAscii, AgreesWithTheGeneralRoutine)
{
    std::mt19937 rng(3);
    const std::u32string alphabet = U"abAB?!~";
    for (int round = 0; round < 50000; ++round) {
        const size_t len = std::uniform_int_distribution<size_t>(1, 6)(rng);
        const Text pattern = lowercase(randomText(rng, alphabet, len));
        const Text word = randomText(rng, U"abAB!~", len);
        // Each character becomes one byte without loss because the word's alphabet is plain ASCII.
        // The capitals stay in: matchesAscii has to give the answer that matches gives for the
        // lowercased word.
        std::string bytes(word.begin(), word.end());
        const PatternMatcher m(pattern);
        ASSERT_EQ(m.matchesAscii(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()),
                  m.matches(lowercase(word)))
            << bytes << " / " << utf8(pattern);
    }
}

// The scan finds words before lowercasing them; that is only sound if
// lowercasing never creates or removes a separator, a removed mark, a
// control character or a wildcard.
TEST(Lowercase, NeverTouchesCharactersThatShapeWords)
{
    auto special = [](char32_t c) { return c <= 32 || c == U',' || c == U'.' || c == U';' || c == U':' || c == U'?'; };
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const char32_t l = lowerChar(c);
        // Testing both sides catches both directions: a separator that changes, and an ordinary
        // character that turns into one.
        if (special(c) || special(l)) {
            ASSERT_EQ(l, c) << std::hex << uint32_t(c);
        }
    }
    EXPECT_EQ(lowerChar(U'\u0130'), U'i');
    EXPECT_EQ(lowerChar(U'\u00C9'), U'\u00E9');
    EXPECT_EQ(lowerChar(U'\u0178'), U'\u00FF');
}

} // namespace
