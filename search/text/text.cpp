// Texts of the word search: code points, lowercasing, UTF-8 and Windows-1252.
#include "text.h"

#include <unicode/uchar.h>

namespace quorvella {

char32_t lowerChar(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
}

Text lowercase(Text text)
{
    for (char32_t &c : text)
        c = lowerChar(c);
    return text;
}

void appendUtf8(char32_t c, std::string &out)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

Text toText(const QString &s)
{
    const QList<uint> ucs4 = s.toUcs4();
    return Text(ucs4.begin(), ucs4.end());
}

QString toQString(std::u32string_view t) { return QString::fromUcs4(t.data(), static_cast<qsizetype>(t.size())); }

char32_t cp1252ToUnicode(unsigned char b)
{
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    if (b >= 0x80 && b < 0xA0)
        return high[b - 0x80];
    return b;
}

size_t utf8SequenceLength(const unsigned char *p, size_t n, char32_t &cp)
{
    // The first byte stepped apart from the rest: an ASCII byte, the most
    // common by far, is then done with at once.
    Utf8Decoder decoder;
    Utf8Decoder::Step step = decoder.step(p[0]);
    size_t i = 1;
    while (step == Utf8Decoder::Step::More && i < n)
        step = decoder.step(p[i++]);
    if (step != Utf8Decoder::Step::Character)
        return 0;
    cp = decoder.character();
    return i;
}

bool Utf8Checker::feed(const unsigned char *q, size_t n)
{
    // Stepped on a copy, which the compiler keeps in registers: the bytes at
    // q might otherwise be the state's own, to be read again after each step.
    Utf8Steps<false> steps = steps_;
    for (size_t i = 0; i < n; ++i) {
        if (steps.step(q[i]) == Utf8Step::Malformed) {
            steps_ = steps;
            return false;
        }
    }
    steps_ = steps;
    return true;
}

bool isValidUtf8(std::string_view bytes)
{
    Utf8Checker checker;
    return checker.feed(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()) && !checker.midSequence();
}

void decodeAppend(std::string_view bytes, Encoding enc, Text &out)
{
    decodeEach(bytes, enc, [&out](char32_t c) {
        out.push_back(c);
        return true;
    });
}

Text decode(std::string_view bytes, Encoding enc)
{
    Text out;
    out.reserve(bytes.size());
    decodeAppend(bytes, enc, out);
    return out;
}

} // namespace quorvella
