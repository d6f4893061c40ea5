#include "reference.h"

#include "collation.h"
#include "wordlist.h"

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
