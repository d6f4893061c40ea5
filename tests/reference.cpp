#include "reference.h"

#include "collation.h"
#include "wordlist.h"

#include <cstdint>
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

TextList contentLines(std::string_view content)
{
    content = content.substr(0, content.find('\0'));
    const Encoding enc = detectEncoding(content);
    TextList lines = splitLines(decode(content.substr(bomLength(content, enc)), enc));
    for (Text &line : lines)
        line = lowercase(std::move(line));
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
    const Text pattern = lowercase(toText(typedWord));
    const TextCollator collator;
    QStringList results;
    std::set<QString> folded;
    for (const Text &word : contentWords(content)) {
        if (MatchPattern(word, pattern).empty())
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

} // namespace quorvella::reference
