// File names carried as their bytes: every byte comes back, and names that
// are not UTF-8 are shown readably.
#include "filename.h"

#include <gtest/gtest.h>

using namespace quorvella;

namespace {

TEST(FileName, EveryByteComesBack)
{
    const QByteArray names[] = {
        "plain.txt",
        "caf\xc3\xa9.txt",
        "bad\xff\xfename.txt",
        "caf\xe9.txt",
        "\xef\xbb\xbf"
        "bom",
        "\xc3",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\xe2\x82",
        "\xe2\x82\xac\x80",
        "\xc0\xaf",
        "\x80\x81\x9f\xa0\xbf\xfe\xff",
        "\xf0\x9f\x98\x80.txt",
        // Characters whose UTF-16 ends in U+DC80..U+DCFF, next to bytes that are not UTF-8.
        "\xf0\x9f\x93\x85\x80\xf0\xa0\x82\x80\xff",
    };
    for (const QByteArray &bytes : names) {
        const QString name = fileNameFromBytes(bytes);
        EXPECT_EQ(fileNameBytes(name), bytes) << bytes.toHex().toStdString();
    }
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(fileNameBytes(fileNameFromBytes(all)), all);
}

TEST(FileName, Utf8NamesAreTheirText)
{
    EXPECT_EQ(fileNameFromBytes("caf\xc3\xa9.txt"), QStringLiteral("café.txt"));
    EXPECT_EQ(fileNameFromBytes("\xef\xbb\xbf"
                                "bom"),
              QStringLiteral("\uFEFFbom"));
    EXPECT_EQ(shownFileName(QStringLiteral("café.txt")), QStringLiteral("café.txt"));
}

TEST(FileName, OtherBytesAreShownAsEscapes)
{
    EXPECT_EQ(shownFileName(fileNameFromBytes("bad\xff\xfename.txt")), QStringLiteral("bad\\xFF\\xFEname.txt"));
    EXPECT_EQ(shownFileName(fileNameFromBytes("\xe2\x82"
                                              "x\xc3\xa9")),
              QStringLiteral("\\xE2\\x82xé"));
    // A surrogate's encoding is not UTF-8 either.
    EXPECT_EQ(shownFileName(fileNameFromBytes("\xed\xa0\x80")), QStringLiteral("\\xED\\xA0\\x80"));
}

TEST(FileName, ControlCharactersAreShownAsEscapes)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"x\x1b[7mREV\x1b[0m.txt", QStringLiteral("x\\x1B[7mREV\\x1B[0m.txt")},
        {"two\nlines\r.txt", QStringLiteral("two\\nlines\\r.txt")},
        {"tab\there", QStringLiteral("tab\\there")},
        {"\x01\x1f\x7f", QStringLiteral("\\x01\\x1F\\x7F")},
        // CSI as an 8-bit control, valid UTF-8 all the same.
        {"\xc2\x9b" "31m", QStringLiteral("\\xC2\\x9B31m")},
        // The printable neighbours stay as they are.
        {"~ \xc2\xa0\xc2\xbf", QStringLiteral("~ \u00A0\u00BF")},
        // Marks and separators that reorder or break what follows.
        {"x\xe2\x80\xaeRLO\xe2\x80\xa8\xe2\x81\xa6", QStringLiteral("x\\xE2\\x80\\xAERLO\\xE2\\x80\\xA8\\xE2\\x81\\xA6")},
        // Beyond U+FFFF, whatever the second half of its UTF-16 (here U+DCC5).
        {"\xf0\x9f\x93\x85l.txt", QString::fromUtf8("\xf0\x9f\x93\x85l.txt")},
    };
    for (const auto &[bytes, shown] : cases) {
        EXPECT_EQ(shownFileName(fileNameFromBytes(bytes)), shown) << bytes.toHex().toStdString();
        EXPECT_FALSE(shownFileName(fileNameFromBytes(bytes)).contains(u'\n'));
    }
}

// Each range of characters that is shown escaped, at both its ends, and the
// characters just outside it, which are shown as they are: the C0 controls,
// DEL and the C1 controls, the Arabic letter mark, the left-to-right and
// right-to-left marks, the line and paragraph separators with the embeddings
// and overrides, and the bidirectional isolates. Between letters, in a name
// made from its bytes.
TEST(FileName, EveryEscapedRangeAtBothEnds)
{
    const std::pair<char16_t, QString> escaped[] = {
        {0x01, "\\x01"},
        {0x1F, "\\x1F"},
        {0x7F, "\\x7F"},
        {0x80, "\\xC2\\x80"},
        {0x9F, "\\xC2\\x9F"},
        {0x061C, "\\xD8\\x9C"},
        {0x200E, "\\xE2\\x80\\x8E"},
        {0x200F, "\\xE2\\x80\\x8F"},
        {0x2028, "\\xE2\\x80\\xA8"},
        {0x202E, "\\xE2\\x80\\xAE"},
        {0x2066, "\\xE2\\x81\\xA6"},
        {0x2069, "\\xE2\\x81\\xA9"},
    };
    for (const auto &[u, shown] : escaped) {
        const QString name = QStringLiteral("a") + QChar(u) + QStringLiteral("b");
        EXPECT_EQ(shownFileName(fileNameFromBytes(name.toUtf8())), "a" + shown + "b") << std::hex << int(u);
    }
    for (const char16_t u : {0x20, 0x7E, 0xA0, 0x061B, 0x061D, 0x200D, 0x2010, 0x2027, 0x202F, 0x2065, 0x206A}) {
        const QString name = QStringLiteral("a") + QChar(u) + QStringLiteral("b");
        EXPECT_EQ(shownFileName(fileNameFromBytes(name.toUtf8())), name) << std::hex << int(u);
    }
    // The bytes that are not UTF-8, at both ends of their range.
    EXPECT_EQ(shownFileName(fileNameFromBytes("a\x80"
                                              "b\xff")),
              QStringLiteral("a\\x80b\\xFF"));
}

// Names at the bounds of UTF-8: the first and last well-formed second byte
// after E0, ED, F0 and F4, and the bytes just past them (overlong forms,
// surrogates, beyond U+10FFFF), which are escaped byte by byte.
TEST(FileName, NamesAtTheBoundsOfUtf8)
{
    struct Case
    {
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"\xc1\xbf", "\\xC1\\xBF"},
        {"\xdf\xbf", QString(QChar(0x7FF))},
        {"\xe0\x9f\xbf", "\\xE0\\x9F\\xBF"},
        {"\xe0\xa0\x80", QString(QChar(0x800))},
        {"\xed\x9f\xbf", QString(QChar(0xD7FF))},
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"\xed\xbf\xbf", "\\xED\\xBF\\xBF"},
        {"\xee\x80\x80", QString(QChar(0xE000))},
        {"\xf0\x8f\xbf\xbf", "\\xF0\\x8F\\xBF\\xBF"},
        {"\xf0\x90\x80\x80", QString::fromUcs4(U"\U00010000", 1)},
        {"\xf4\x8f\xbf\xbf", QString::fromUcs4(U"\U0010FFFF", 1)},
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
    };
    for (const Case &c : cases) {
        for (const QByteArray &around : {QByteArray(), QByteArray("a")}) {
            const QByteArray bytes = around + c.bytes + around;
            const QString name = fileNameFromBytes(bytes);
            EXPECT_EQ(fileNameBytes(name), bytes) << bytes.toHex().toStdString();
            EXPECT_EQ(shownFileName(name), QString::fromLatin1(around) + c.shown + QString::fromLatin1(around))
                << bytes.toHex().toStdString();
        }
    }
}

TEST(FileName, AbsoluteAgainstTheCurrentFolder)
{
    EXPECT_EQ(absoluteFileName(QStringLiteral("/a/./b/../c")), QStringLiteral("/a/c"));
    const QString made = absoluteFileName(fileNameFromBytes("x\xff.txt"));
    EXPECT_TRUE(made.startsWith(u'/'));
    EXPECT_TRUE(fileNameBytes(made).endsWith("/x\xff.txt"));
    EXPECT_TRUE(isFolder(QStringLiteral("/")));
    EXPECT_FALSE(isFolder(fileNameFromBytes("/nonexistent\xff")));
}

} // namespace
