// ExtractWords: fixed cases, and random lines against the literal version.
#include "extract.h"
#include "reference.h"
#include "testutil.h"

#include <random>

using namespace quorvella;
using namespace quorvella::test;

namespace {

// Pins down how a line becomes words. Each fixed case is added to a list that already holds an
// entry, then compared as UTF-8 so failures can be read. Random lines must give equal lists from
// both versions, and two huge lines check the word count at scale.
struct ExtractCase
{
    Text line;
    TextList words;
};

void PrintTo(const ExtractCase &c, std::ostream *os) { *os << '"' << quorvella::test::utf8(c.line) << '"'; }

class ExtractWordsCases : public ::testing::TestWithParam<ExtractCase>
{
};

TEST_P(ExtractWordsCases, GivesTheWordsInOrder)
{
    // The entry already there must survive: ExtractWords appends and does not clear.
    TextList words{U"before"};
    ExtractWords(GetParam().line, words);
    TextList expected{U"before"};
    expected.insert(expected.end(), GetParam().words.begin(), GetParam().words.end());
    ASSERT_EQ(words.size(), expected.size());
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(utf8(words[i]), utf8(expected[i])) << "word " << i;
}

// The results fit runs of spaces being squeezed before punctuation is deleted: "a , b" has no run
// at first, so dropping the comma leaves two spaces with an empty word between. A tab is trimmed
// at the line's end but splits nothing, hence "\ty".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractWordsCases,
    ::testing::Values(ExtractCase{U"  hello,  world.  ", {U"hello", U"world"}},
                      ExtractCase{U"e.g. don't stop: now;", {U"eg", U"don't", U"stop", U"now"}},
                      ExtractCase{U"a , b", {U"a", U"", U"b"}}, ExtractCase{U"", {U""}},
                      ExtractCase{U" \t\x01 ", {U""}}, ExtractCase{U"alpha\tbeta", {U"alpha\tbeta"}},
                      ExtractCase{U"alpha\t", {U"alpha"}}, ExtractCase{U"3.14", {U"314"}},
                      ExtractCase{U"x \ty", {U"x", U"\ty"}}, ExtractCase{U"a ,. ;: b", {U"a", U"", U"", U"b"}},
                      ExtractCase{U"why? (not) \u00e9t\u00e9", {U"why?", U"(not)", U"\u00e9t\u00e9"}}),
    [](const ::testing::TestParamInfo<ExtractCase> &info) {
        return quorvella::test::caseName(info.index, info.param.line);
    });

// Random lines over the characters that matter, against the one-edit-at-a-time version.
TEST(ExtractWordsDifferential, AgreesWithTheLiteralVersion)
{
    // Space stands twice, so it is drawn two times in twelve.
    const std::u32string alphabet = U"ab ,.;:\t\x01?\u00e9 ";
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        Text line;
        const int len = std::uniform_int_distribution<int>(0, 24)(rng);
        for (int i = 0; i < len; ++i)
            line.push_back(alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)]);
        TextList fast, slow;
        ExtractWords(line, fast);
        reference::ExtractWords(line, slow);
        ASSERT_EQ(fast, slow) << "line \"" << utf8(line) << "\"";
    }
}

TEST(ExtractWordsScale, HugeLinesOfSeparatorsAreLinear)
{
    // Quadratic deletion would take minutes on these.
    for (const Text &unit : {Text(U" "), Text(U", ")}) {
        Text line;
        for (int i = 0; i < 2'000'000; ++i)
            line += unit;
        line += U"x";
        TextList words;
        ExtractWords(line, words);
        EXPECT_EQ(utf8(words.back()), "x");
        // Plain spaces are trimmed away, leaving "x"; with ", " each deleted comma leaves its
        // space, so 2,000,000 empty words come before "x".
        EXPECT_EQ(words.size(), unit.size() == 1 ? 1u : 2'000'001u);
    }
}

} // namespace
