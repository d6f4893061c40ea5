// How common words are: each word's rarity, read from the scowl lists or from a list in order of commonness.
#include "commonness.h"

#include "extract.h"
#include "scanner.h"
#include "text.h"
#include "wordrules.h"

#include <QFile>
#include <cmath>

namespace quorvella {

namespace {

// The sizes of scowl's lists, the most common words first.
constexpr int kScowlSizes[] = {10, 20, 35, 40, 50, 55, 60, 70, 80, 95};

bool keeps(const WordTest &keep, const Text &word)
{
    return word.size() >= keep.minLength() && word.size() <= keep.maxLength() && keep.accepts(word);
}

size_t hashOf(std::string_view word) { return std::hash<std::string_view>()(word); }

} // namespace

uint32_t Commonness::rarity(std::string_view word) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t at = hashOf(word) & mask; slots_[at] != 0; at = (at + 1) & mask) {
        if (words_[slots_[at] - 1] == word)
            return rarity_[slots_[at] - 1];
    }
    return kUnknownRarity;
}

void Commonness::index()
{
    size_t size = 1024;
    while (size < 2 * words_.size())
        size *= 2;
    slots_.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < words_.size(); ++i) {
        const std::string_view word = words_[i];
        size_t at = hashOf(word) & mask;
        while (slots_[at] != 0 && words_[slots_[at] - 1] != word)
            at = (at + 1) & mask;
        // Of repeated words, the first counts; the others stay unindexed.
        if (slots_[at] == 0)
            slots_[at] = static_cast<uint32_t>(i + 1);
    }
}

bool Commonness::scowlIn(const QString &folder)
{
    return QFile::exists(folder + QStringLiteral("/english-words.10"));
}

Commonness Commonness::fromScowl(const QString &folder, const QString &variant, const WordTest &keep)
{
    Commonness data;
    YieldThrottle throttle({});
    for (const int size : kScowlSizes) {
        for (const QString &part : {QStringLiteral("english"), variant}) {
            const QString name = QStringLiteral("%1/%2-words.%3").arg(folder, part).arg(size);
            if (!QFile::exists(name))
                continue;
            WordListFile file(name);
            WordBuffer words = findMatches(file, keep, throttle);
            data.rarity_.resize(data.rarity_.size() + words.size(), static_cast<uint16_t>(size * 100));
            data.words_.append(std::move(words));
        }
    }
    data.index();
    return data;
}

Commonness Commonness::fromRankedList(WordListFile &file, const WordTest &keep)
{
    const std::string content = file.readContent();
    const Encoding enc = detectEncoding(content);
    const std::string_view body = std::string_view(content).substr(bomLength(content, enc));
    // Entries in order with their places; bytes up to code 32 are the same
    // characters in either encoding, so the entry is cut out before decoding.
    std::vector<std::pair<std::string, uint64_t>> kept;
    uint64_t entries = 0;
    TextList words;
    std::string utf8;
    for (size_t at = 0; at < body.size();) {
        size_t end = at;
        while (end < body.size() && !isLineEnd(static_cast<unsigned char>(body[end])))
            ++end;
        size_t from = at;
        while (from < end && isTrimmed(static_cast<unsigned char>(body[from])))
            ++from;
        size_t to = from;
        while (to < end && !isTrimmed(static_cast<unsigned char>(body[to])))
            ++to;
        at = end + 1;
        words.clear();
        ExtractWords(lowercase(decode(body.substr(from, to - from), enc)), words);
        if (words.empty() || words.front().empty())
            continue;
        ++entries;
        if (!keeps(keep, words.front()))
            continue;
        utf8.clear();
        for (char32_t c : words.front())
            appendUtf8(c, utf8);
        kept.emplace_back(utf8, entries);
    }
    Commonness data;
    if (kept.empty())
        return data;
    const double scale = static_cast<double>(kUnknownRarity) / std::log(static_cast<double>(entries) + 1);
    for (const auto &[word, place] : kept) {
        const auto rarity = static_cast<uint32_t>(std::lround(std::log(static_cast<double>(place)) * scale));
        data.words_.push_back(word);
        data.rarity_.push_back(static_cast<uint16_t>(std::min(rarity, kUnknownRarity - 1)));
    }
    data.index();
    return data;
}

QString scowlVariant(const QString &localeName)
{
    if (!localeName.startsWith(QLatin1String("en_")))
        return QStringLiteral("american");
    const QString territory = localeName.mid(3, 2);
    if (territory == QLatin1String("CA"))
        return QStringLiteral("canadian");
    if (territory == QLatin1String("AU"))
        return QStringLiteral("australian");
    // Most English outside North America and Australia spells as British.
    for (const char *british : {"GB", "IE", "NZ", "ZA", "IN"}) {
        if (territory == QLatin1String(british))
            return QStringLiteral("british");
    }
    return QStringLiteral("american");
}

} // namespace quorvella
