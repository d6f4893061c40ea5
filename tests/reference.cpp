// Slow, literal versions of the search routines, the yardstick for the fast ones.
#include "reference.h"

#include "collation.h"

#include <QChar>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace quorvella::reference {

Text MatchPattern(const Text &word, const Text &pattern)
{
    Text result;
    if (word.size() != pattern.size())
        return result;
    Text work = pattern;
    uint8_t used = 0;
    const uint8_t n = static_cast<uint8_t>(pattern.size() % 256);
    for (unsigned i = 1; i <= n; ++i) {
        for (unsigned j = 1; j <= n; ++j) {
            if (work[j - 1] == U'?' && word[i - 1] >= 32) {
                work[j - 1] = U' ';
                ++used;
            }
            if (word[i - 1] == work[j - 1]) {
                work[j - 1] = U' ';
                ++used;
                break;
            }
        }
    }
    if (used == pattern.size())
        result = word;
    return result;
}

void ExtractWords(Text line, TextList &words)
{
    size_t a = 0;
    while (a < line.size() && line[a] <= 32)
        ++a;
    line.erase(0, a);
    while (!line.empty() && line.back() <= 32)
        line.pop_back();
    for (size_t at; (at = line.find(U"  ")) != Text::npos;)
        line.erase(at, 1);
    for (char32_t mark : {U',', U'.', U';', U':'}) {
        for (size_t at; (at = line.find(mark)) != Text::npos;)
            line.erase(at, 1);
    }
    line.push_back(U' ');
    for (size_t at; (at = line.find(U' ')) != Text::npos;) {
        words.push_back(line.substr(0, at));
        line.erase(0, at + 1);
    }
}

namespace {

// One row of the table of well-formed UTF-8 byte sequences: the ranges each
// byte of the sequence may take, in order.
struct Utf8Row
{
    int length;
    unsigned char lo[4], hi[4];
};

const Utf8Row kUtf8Rows[] = {
    {1, {0x00}, {0x7F}},
    {2, {0xC2, 0x80}, {0xDF, 0xBF}},
    {3, {0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}},
    {3, {0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}},
    {3, {0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}},
    {3, {0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}},
    {4, {0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}},
    {4, {0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}},
    {4, {0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}},
};

// The length of the well-formed sequence at the start of `bytes`, or 0.
int utf8RowLength(std::string_view bytes)
{
    for (const Utf8Row &row : kUtf8Rows) {
        if (bytes.size() < size_t(row.length))
            continue;
        bool fits = true;
        for (int i = 0; i < row.length; ++i) {
            const auto b = static_cast<unsigned char>(bytes[size_t(i)]);
            fits = fits && b >= row.lo[i] && b <= row.hi[i];
        }
        if (fits)
            return row.length;
    }
    return 0;
}

// The character of a well-formed sequence: the lead byte's low bits, then six
// bits from each byte after it.
char32_t utf8Character(std::string_view sequence)
{
    const auto lead = static_cast<unsigned char>(sequence[0]);
    char32_t c = sequence.size() == 1 ? lead
        : sequence.size() == 2        ? lead - 0xC0
        : sequence.size() == 3        ? lead - 0xE0
                                      : lead - 0xF0;
    for (size_t i = 1; i < sequence.size(); ++i)
        c = c * 64 + (static_cast<unsigned char>(sequence[i]) - 0x80);
    return c;
}

} // namespace

bool isUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const int n = utf8RowLength(bytes);
        if (n == 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

char32_t windows1252(unsigned char b)
{
    // The code page's chart for 0x80 to 0x9F; every other byte is the
    // character of the same code.
    static const char32_t k80to9F[32] = {
        U'\u20AC', // 80 euro sign
        0x0081, // 81 undefined
        U'\u201A', // 82 single low-9 quotation mark
        U'\u0192', // 83 f with hook
        U'\u201E', // 84 double low-9 quotation mark
        U'\u2026', // 85 horizontal ellipsis
        U'\u2020', // 86 dagger
        U'\u2021', // 87 double dagger
        U'\u02C6', // 88 modifier circumflex
        U'\u2030', // 89 per mille sign
        U'\u0160', // 8A S with caron
        U'\u2039', // 8B single left-pointing angle quotation mark
        U'\u0152', // 8C ligature OE
        0x008D, // 8D undefined
        U'\u017D', // 8E Z with caron
        0x008F, // 8F undefined
        0x0090, // 90 undefined
        U'\u2018', // 91 left single quotation mark
        U'\u2019', // 92 right single quotation mark
        U'\u201C', // 93 left double quotation mark
        U'\u201D', // 94 right double quotation mark
        U'\u2022', // 95 bullet
        U'\u2013', // 96 en dash
        U'\u2014', // 97 em dash
        U'\u02DC', // 98 small tilde
        U'\u2122', // 99 trade mark sign
        U'\u0161', // 9A s with caron
        U'\u203A', // 9B single right-pointing angle quotation mark
        U'\u0153', // 9C ligature oe
        0x009D, // 9D undefined
        U'\u017E', // 9E z with caron
        U'\u0178', // 9F Y with diaeresis
    };
    return b >= 0x80 && b <= 0x9F ? k80to9F[b - 0x80] : char32_t(b);
}

char32_t lower(char32_t c)
{
    // Qt's own tables, not the ICU the program asks. Qt leaves U+0130 alone,
    // since its full lowercase is two characters; its simple one is "i".
    if (c == 0x130)
        return U'i';
    return QChar::toLower(c);
}

Text lower(Text text)
{
    for (char32_t &c : text)
        c = lower(c);
    return text;
}

Text pattern(const QString &typedWord)
{
    Text t;
    for (char32_t c : typedWord.toUcs4())
        t.push_back(c);
    return lower(std::move(t));
}

TextList contentLines(std::string_view content)
{
    // The content ends at the first NUL.
    const size_t nul = content.find('\0');
    if (nul != std::string_view::npos)
        content = content.substr(0, nul);
    // UTF-8 when all of it is, a leading byte-order mark skipped; otherwise
    // every byte one Windows-1252 character, the mark's bytes included.
    Text text;
    if (isUtf8(content)) {
        if (content.substr(0, 3) == "\xEF\xBB\xBF")
            content = content.substr(3);
        while (!content.empty()) {
            const int n = utf8RowLength(content);
            text.push_back(utf8Character(content.substr(0, size_t(n))));
            content.remove_prefix(size_t(n));
        }
    } else {
        for (char b : content)
            text.push_back(windows1252(static_cast<unsigned char>(b)));
    }
    // A line runs up to CR, LF or the end; then one CR is skipped if there,
    // then one LF if there. A line end at the very end adds no empty line.
    TextList lines;
    size_t i = 0;
    while (i < text.size()) {
        Text line;
        while (i < text.size() && text[i] != U'\r' && text[i] != U'\n')
            line.push_back(text[i++]);
        lines.push_back(lower(line));
        if (i < text.size() && text[i] == U'\r')
            ++i;
        if (i < text.size() && text[i] == U'\n')
            ++i;
    }
    return lines;
}

TextList contentWords(std::string_view content)
{
    TextList words;
    for (const Text &line : contentLines(content))
        ExtractWords(line, words);
    return words;
}

namespace {

QString caseFolded(const QString &s)
{
    icu::UnicodeString u(reinterpret_cast<const UChar *>(s.utf16()), static_cast<int32_t>(s.size()));
    u.foldCase(U_FOLD_CASE_DEFAULT);
    return QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
}

} // namespace

QStringList search(std::string_view content, const QString &typedWord)
{
    const Text typed = pattern(typedWord);
    const TextCollator collator;
    QStringList results;
    std::set<QString> folded;
    for (const Text &word : contentWords(content)) {
        if (MatchPattern(word, typed).empty())
            continue;
        // Character by character: QString::fromUcs4 would drop a U+FEFF that begins the word.
        QString w;
        for (char32_t c : word)
            w += QChar::fromUcs4(c);
        if (!folded.insert(caseFolded(w)).second)
            continue;
        qsizetype lo = 0, hi = results.size();
        while (lo < hi) {
            const qsizetype mid = (lo + hi) / 2;
            int c = collator.compare(results[mid], w);
            if (c == 0)
                c = results[mid].toUtf8().compare(w.toUtf8());
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        results.insert(lo, w);
    }
    return results;
}

namespace {

QString fromText(const Text &word)
{
    QString w;
    for (char32_t c : word)
        w += QChar::fromUcs4(c);
    return w;
}

bool before(const TextCollator &collator, const QString &a, const QString &b) { return collator.lessThan(a, b); }

} // namespace

QStringList allWords(std::string_view content)
{
    const TextCollator collator;
    QStringList words;
    std::set<QString> folded;
    for (const Text &word : contentWords(content)) {
        if (word.empty() || word.size() > 255)
            continue;
        const QString w = fromText(word);
        if (folded.insert(caseFolded(w)).second)
            words << w;
    }
    std::sort(words.begin(), words.end(), [&](const QString &a, const QString &b) { return before(collator, a, b); });
    return words;
}

bool madeOf(const Text &word, const Text &letters)
{
    Text left = letters;
    for (char32_t c : word) {
        const size_t at = left.find(c);
        if (c != U'?' && at != Text::npos) {
            left.erase(at, 1);
            continue;
        }
        const size_t blank = left.find(U'?');
        if (c < 32 || blank == Text::npos)
            return false;
        left.erase(blank, 1);
    }
    return true;
}

QStringList within(std::string_view content, const QString &letters, size_t minLength)
{
    const Text rack = lowercase(toText(letters));
    const QStringList words = allWords(content);
    QStringList out;
    for (size_t length = 255; length >= std::max<size_t>(minLength, 1); --length) {
        for (const QString &w : words) {
            const Text word = toText(w);
            if (word.size() == length && madeOf(word, rack))
                out << w;
        }
    }
    return out;
}

QStringList groups(std::string_view content)
{
    const QStringList words = allWords(content);
    std::vector<bool> taken(static_cast<size_t>(words.size()), false);
    QStringList out;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (taken[static_cast<size_t>(i)])
            continue;
        const Text a = toText(words[i]);
        QStringList set{words[i]};
        for (qsizetype j = i + 1; j < words.size(); ++j) {
            const Text b = toText(words[j]);
            if (a.size() == b.size() && std::is_permutation(a.begin(), a.end(), b.begin())) {
                set << words[j];
                taken[static_cast<size_t>(j)] = true;
            }
        }
        if (set.size() > 1)
            out << set.join(u' ');
    }
    return out;
}

QStringList phrases(std::string_view content, const QString &phrase, size_t maxWords, size_t minLength,
                    const QStringList &with)
{
    const TextCollator collator;
    Text letters = lowercase(toText(phrase));
    std::erase(letters, U' ');
    QStringList words;
    for (const QString &w : allWords(content)) {
        if (static_cast<size_t>(toText(w).size()) >= minLength)
            words << w;
    }
    QStringList withWords;
    for (const QString &w : with)
        withWords << toQString(lowercase(toText(w)));
    QStringList out;
    for (size_t count = 0; count + static_cast<size_t>(withWords.size()) <= maxWords; ++count) {
        if (count == 0 && withWords.isEmpty())
            continue;
        std::vector<QStringList> found;
        // Every combination of `count` list words, each word at or after the one before.
        std::vector<qsizetype> pick(count, 0);
        std::function<void(size_t, qsizetype)> choose = [&](size_t at, qsizetype from) {
            if (at == count) {
                QStringList all = withWords;
                Text joined;
                for (qsizetype i : pick)
                    all << words[i];
                for (const QString &w : all)
                    joined += toText(w);
                if (joined.size() != letters.size() || !madeOf(joined, letters))
                    return;
                std::sort(all.begin(), all.end(),
                          [&](const QString &a, const QString &b) { return before(collator, a, b); });
                found.push_back(all);
                return;
            }
            for (qsizetype i = from; i < words.size(); ++i) {
                pick[at] = i;
                choose(at + 1, i);
            }
        };
        choose(0, 0);
        std::sort(found.begin(), found.end(), [&](const QStringList &a, const QStringList &b) {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                [&](const QString &x, const QString &y) { return before(collator, x, y); });
        });
        for (const QStringList &p : found)
            out << p.join(u' ');
    }
    return out;
}

} // namespace quorvella::reference
