// The one UTF-8 decoder, against the literal reference's table and Qt: whole sequences, and pieces split anywhere.
#include "reference.h"
#include "text.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quorvella;

namespace {

// The length of the first character by the reference: the shortest start of
// the bytes that is well formed, or 0.
size_t referenceLength(const std::string &bytes)
{
    for (size_t k = 1; k <= 4 && k <= bytes.size(); ++k) {
        if (reference::isUtf8(std::string_view(bytes).substr(0, k)))
            return k;
    }
    return 0;
}

void expectDecodedAsTheReferenceSays(const std::string &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::string shown = testing::PrintToString(bytes);
    ASSERT_EQ(isValidUtf8(bytes), reference::isUtf8(bytes)) << shown;
    char32_t c = 0;
    const size_t length = utf8SequenceLength(p, bytes.size(), c);
    ASSERT_EQ(length, referenceLength(bytes)) << shown;
    if (length > 0) {
        const QList<uint> qt = QString::fromUtf8(bytes.data(), qsizetype(length)).toUcs4();
        ASSERT_EQ(qt.size(), 1) << shown;
        ASSERT_EQ(uint(c), qt[0]) << shown;
    }
}

TEST(Utf8Decoder, AgreesWithTheReferenceAndQt)
{
    // Every sequence of one or two bytes, and of three and four bytes whose
    // bytes sit at the edges of the ranges.
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                   0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    for (int a = 0; a < 256; ++a) {
        expectDecodedAsTheReferenceSays(std::string(1, char(a)));
        for (int b = 0; b < 256; ++b)
            expectDecodedAsTheReferenceSays(std::string{char(a), char(b)});
    }
    for (unsigned char a : edges) {
        for (unsigned char b : edges) {
            for (unsigned char c : edges) {
                expectDecodedAsTheReferenceSays(std::string{char(a), char(b), char(c)});
                for (unsigned char d : edges)
                    expectDecodedAsTheReferenceSays(std::string{char(a), char(b), char(c), char(d)});
            }
        }
    }
}

TEST(Utf8Decoder, MalformedBytesDecodeOneReplacementEach)
{
    EXPECT_EQ(decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", Encoding::Utf8), U"aé€😀z");
    // A lead cut short by the end or by another lead, a stray continuation
    // byte, a surrogate's encoding: each byte stands alone.
    EXPECT_EQ(decode("\xE2\x82", Encoding::Utf8), U"\uFFFD\uFFFD");
    EXPECT_EQ(decode("\xC3\xC3\xA9\xA9", Encoding::Utf8), U"\uFFFDé\uFFFD");
    EXPECT_EQ(decode("\xED\xA0\x80x", Encoding::Utf8), U"\uFFFD\uFFFD\uFFFDx");
}

TEST(Utf8Checker, TakesSequencesSplitAnywhere)
{
    const std::string texts[] = {
        "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z",
        "\xE0\xA0\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
        "\xED\xA0\x80", // a surrogate
        "\xE0\x9F\xBF", // overlong
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xC3\xA9\xA9",
        "ab\xE2\x82", // ends inside a character
        "\xF0\x9F\x98",
    };
    for (const std::string &text : texts) {
        const bool whole = reference::isUtf8(text);
        const auto *p = reinterpret_cast<const unsigned char *>(text.data());
        for (size_t i = 0; i <= text.size(); ++i) {
            for (size_t j = i; j <= text.size(); ++j) {
                Utf8Checker checker;
                const bool fed
                    = checker.feed(p, i) && checker.feed(p + i, j - i) && checker.feed(p + j, text.size() - j);
                EXPECT_EQ(fed && !checker.midSequence(), whole)
                    << testing::PrintToString(text) << " cut at " << i << " and " << j;
            }
        }
    }
}

} // namespace
