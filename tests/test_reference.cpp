// The literal reference's own steps from bytes to words, against hand-made fixtures and ICU.
#include "reference.h"
#include "testutil.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

using namespace std::string_literals;
using namespace quorvella;
using namespace quorvella::test;

namespace {

// ICU's strict UTF-8 conversion: a second opinion on what is well-formed.
bool icuSaysUtf8(std::string_view bytes)
{
    // ICU functions return at once if this already holds a failure, so it has to start at zero.
    UErrorCode err = U_ZERO_ERROR;
    int32_t length = 0;
    // With no buffer and a capacity of 0, ICU just checks the bytes and counts the length.
    // Well-formed text that isn't empty therefore ends in the overflow error, which counts as a
    // yes below; malformed bytes give a different error.
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &err);
    return U_SUCCESS(err) || err == U_BUFFER_OVERFLOW_ERROR;
}

// Rows stand on either side of a bound. After the lead byte E0 the second byte starts at A0, so E0
// 9F BF is refused and E0 A0 80 accepted; after F4 it ends at 8F, so F4 90 80 80 is refused.
TEST(Reference, Utf8CheckAtTheBoundsOfEachLeadByte)
{
    struct Case
    {
        // The rows are built from plain literals, which stop at the first NUL, so a row containing
        // one would need the s suffix.
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"\x7F", true},
        {"\x80", false},
        {"\xC1\xBF", false}, // overlong
        {"\xC2\x80", true},
        {"\xDF\xBF", true},
        {"\xC2", false},
        {"\xC2\x7F", false},
        {"\xC2\xC0", false},
        {"\xE0\x9F\xBF", false}, // overlong
        {"\xE0\xA0\x80", true},
        {"\xE1\x80\x80", true},
        {"\xEC\xBF\xBF", true},
        {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false}, // surrogate
        {"\xED\xBF\xBF", false},
        {"\xEE\x80\x80", true},
        {"\xEF\xBF\xBF", true},
        {"\xEF\xBF", false},
        {"\xF0\x8F\xBF\xBF", false}, // overlong
        {"\xF0\x90\x80\x80", true},
        {"\xF3\xBF\xBF\xBF", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\xEF\xBB\xBF"
         "ab",
         true},
        {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", true},
        {"\xC3\xA9\xA9", false},
    };
    // PrintToString escapes bytes that would not print, so a failing row can be recognised.
    for (const Case &c : cases)
        EXPECT_EQ(reference::isUtf8(c.bytes), c.utf8) << testing::PrintToString(c.bytes);
}

TEST(Reference, Utf8CheckAgreesWithIcu)
{
    // Every sequence of one or two bytes, and of three and four bytes whose
    // bytes sit at the edges of the ranges.
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                   0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    // This covers 256 single bytes and 65536 pairs, NUL among them; the 25 edge bytes then give
    // 15625 triples and 390625 sequences of four.
    for (int a = 0; a < 256; ++a) {
        const std::string one(1, char(a));
        ASSERT_EQ(reference::isUtf8(one), icuSaysUtf8(one)) << a;
        for (int b = 0; b < 256; ++b) {
            // The braces make a string of exactly these two characters, so a zero byte is kept as
            // content and does not end it.
            const std::string two{char(a), char(b)};
            ASSERT_EQ(reference::isUtf8(two), icuSaysUtf8(two)) << a << " " << b;
        }
    }
    for (unsigned char a : edges) {
        for (unsigned char b : edges) {
            for (unsigned char c : edges) {
                const std::string three{char(a), char(b), char(c)};
                ASSERT_EQ(reference::isUtf8(three), icuSaysUtf8(three)) << testing::PrintToString(three);
                for (unsigned char d : edges) {
                    const std::string four{char(a), char(b), char(c), char(d)};
                    ASSERT_EQ(reference::isUtf8(four), icuSaysUtf8(four)) << testing::PrintToString(four);
                }
            }
        }
    }
}

TEST(Reference, Windows1252AgreesWithIcusConverter)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter *cnv = ucnv_open("windows-1252", &err);
    ASSERT_TRUE(U_SUCCESS(err)) << u_errorName(err);
    // Byte 0 is left out; in the content fixtures a NUL ends the text and is not decoded.
    for (int b = 1; b < 256; ++b) {
        const char in = char(b);
        UChar out[4] = {};
        // Reset for each byte, since an error left from the one before would make the conversion
        // return without converting.
        err = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(cnv, out, 4, &in, 1, &err);
        // One UTF-16 unit means out[0] is the whole character, which the comparison below relies
        // on.
        ASSERT_EQ(n, 1) << b;
        EXPECT_EQ(reference::windows1252(static_cast<unsigned char>(b)), char32_t(out[0])) << std::hex << b;
    }
    ucnv_close(cnv);
    // Where Windows-1252 differs from Latin-1, a few by name.
    EXPECT_EQ(reference::windows1252(0x80), U'\u20AC');
    EXPECT_EQ(reference::windows1252(0x8A), U'\u0160');
    EXPECT_EQ(reference::windows1252(0x9F), U'\u0178');
    // Windows-1252 gives 0x81 no printable character, so it comes out as the control character of
    // the same number.
    EXPECT_EQ(reference::windows1252(0x81), U'\u0081');
    EXPECT_EQ(reference::windows1252(0xA0), U'\u00A0');
}

// Qt's tables give the simple mapping that ICU's u_tolower gives, for every
// character: the same rule by another road.
TEST(Reference, LowercaseIsTheSimpleMappingEverywhere)
{
    // The loop takes in surrogates and unassigned code points too, so lower must accept any value
    // up to 10FFFF.
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        ASSERT_EQ(reference::lower(c), char32_t(u_tolower(UChar32(c)))) << std::hex << unsigned(c);
    // The full Unicode mapping of this letter is an i followed by a combining dot; the simple one
    // gives a single character, so a text keeps its length.
    EXPECT_EQ(reference::lower(U'\u0130'), U'i');
    EXPECT_EQ(reference::lower(U'\u212A'), U'k');
    EXPECT_EQ(reference::lower(U'\u0178'), U'\u00FF');
    EXPECT_EQ(reference::lower(U'\u03A3'), U'\u03C3'); // no final form: one character at a time
    EXPECT_EQ(reference::lower(U'\u00DF'), U'\u00DF');
}

struct ContentCase
{
    const char *name;
    // Raw file bytes before decoding. Fixtures with a NUL carry the s suffix, or the string would
    // be cut there.
    std::string bytes;
    TextList lines;
};

TEST(Reference, ContentBecomesLowercasedLines)
{
    // In "a\r\r\nb" the first CR ends "a", then CR LF together end an empty line. One malformed
    // sequence makes the whole content Windows-1252: E0 9F BF is read as three characters, and the
    // middle one, U+0178, is lowercased to U+00FF. For the same reason a trailing FF byte turns
    // the three mark bytes into ordinary characters.
    const ContentCase cases[] = {
        {"LineEnds", "Cat\r\nDOG\rbird\nfish", {U"cat", U"dog", U"bird", U"fish"}},
        {"LfCrIsTwoEnds", "cat\n\rdog", {U"cat", U"", U"dog"}},
        {"FinalEndAddsNothing", "cat\ndog\n", {U"cat", U"dog"}},
        {"CrCrLf", "a\r\r\nb", {U"a", U"", U"b"}},
        {"OnlyALineEnd", "\n", {U""}},
        {"NulEnds", "cat\0\xFF"s, {U"cat"}},
        {"NulFirst", "\0cat"s, {}},
        {"Empty", "", {}},
        {"Utf8", "Caf\xC3\x89\n\xC4\xB0K\xE2\x84\xAA", {U"caf\u00E9", U"ikk"}},
        {"MarkSkippedOnce", "\xEF\xBB\xBF\xEF\xBB\xBFW", {U"\uFEFFw"}},
        {"MarkOnlyAtTheStart",
         "a\n\xEF\xBB\xBF"
         "b",
         {U"a", U"\uFEFFb"}},
        {"MarkAlone", "\xEF\xBB\xBF", {}},
        {"WesternKeepsTheMarkBytes", "\xEF\xBB\xBF\xFF", {U"\u00EF\u00BB\u00BF\u00FF"}},
        {"WesternHighHalf",
         "\x8A\x8C\x8E\x9F\xC0\xDE\n\x80\x81\x99",
         {U"\u0161\u0153\u017E\u00FF\u00E0\u00FE", U"\u20AC\u0081\u2122"}},
        {"OverlongIsWestern", "\xE0\x9F\xBF", {U"\u00E0\u00FF\u00BF"}},
        {"SurrogateIsWestern", "\xED\xA0\x80", {U"\u00ED\u00A0\u20AC"}},
        {"OpenSequenceAtTheEndIsWestern", "ab\xE2\x82", {U"ab\u00E2\u201A"}},
        {"LastCharacter", "\xF4\x8F\xBF\xBF", {Text(1, char32_t(0x10FFFF))}},
    };
    for (const ContentCase &c : cases) {
        const TextList got = reference::contentLines(c.bytes);
        // This has to stop the test, because the loop below indexes both lists with the same i.
        ASSERT_EQ(got.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(utf8(got[i]), utf8(c.lines[i])) << c.name << ", line " << i;
    }
    // Runs of spaces make no empty words, but the comma standing alone does: it is removed and
    // leaves an empty word between "a" and "b". The tabs at the ends of the line disappear.
    EXPECT_EQ(reference::contentWords("  Hello,  World.  \n\ta , b\t\n"),
              (TextList{U"hello", U"world", U"a", U"", U"b"}));
    // The typed pattern is lowercased by the same one-to-one rule as the content, and its wildcard
    // stays as it is.
    EXPECT_EQ(reference::pattern(QString::fromUtf8("\xC5\xA0?\xC4\xB0")), Text(U"\u0161?i"));
}

} // namespace
