// How common words are: each word's rarity, read from the scowl lists or from a list in order of commonness.
#include "commonness.h"

#include "bytesources.h"
#include "extract.h"
#include "scanner.h"
#include "text.h"
#include "wordrules.h"
#include "wordsamong.h"
#include "workers.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <future>
#include <numeric>
#include <thread>

namespace quorvella {

namespace {

// The sizes of scowl's lists, the most common words first.
constexpr int kScowlSizes[] = {10, 20, 35, 40, 50, 55, 60, 70, 80, 95};
// Past four threads, the largest list alone takes most of the time.
constexpr size_t kMaxReaders = 4;

bool keeps(const WordTest &keep, const Text &word)
{
    return word.size() >= keep.minLength() && word.size() <= keep.maxLength() && keep.accepts(word);
}

} // namespace

uint32_t Commonness::rarity(std::string_view word) const
{
    const size_t at = index_.find(words_, word);
    return at == WordIndex::npos ? kUnknownRarity : rarity_[at];
}

bool Commonness::scowlIn(const QString &folder)
{
    return QFile::exists(folder + QStringLiteral("/english-words.10"));
}

namespace {

// Scowl's lists in a folder, the most common first, each with its words' rarity.
struct ScowlList
{
    QString name;
    uint16_t rarity;
};

std::vector<ScowlList> scowlLists(const QString &folder, const QString &variant)
{
    std::vector<ScowlList> lists;
    for (const int size : kScowlSizes) {
        for (const QString &part : {QStringLiteral("english"), variant}) {
            QString name = QStringLiteral("%1/%2-words.%3").arg(folder, part).arg(size);
            if (QFile::exists(name))
                lists.push_back({std::move(name), static_cast<uint16_t>(size * 100)});
        }
    }
    return lists;
}

// Calls read(i, file) for each list, side by side on several threads, the
// largest first so that the threads end together: a rack that allows most
// words of English finds most of scowl's 5 MB, and one thread would take tens
// of milliseconds. Of lists that cannot be read, the first in order is the
// one reported.
void readSideBySide(const std::vector<ScowlList> &lists,
                    const std::function<void(size_t, WordListFile &, YieldThrottle &)> &read)
{
    std::vector<size_t> order(lists.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::vector<qint64> sizes;
    for (const ScowlList &list : lists)
        sizes.push_back(QFileInfo(list.name).size());
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });
    std::vector<std::exception_ptr> errors(lists.size());
    std::atomic<size_t> next{0};
    const auto readLists = [&] {
        YieldThrottle silent({});
        for (size_t k; (k = next.fetch_add(1)) < order.size();) {
            const size_t i = order[k];
            try {
                WordListFile file(lists[i].name);
                read(i, file, silent);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxReaders);
    std::vector<std::future<void>> helpers;
    for (size_t t = 1; t < threads; ++t)
        helpers.push_back(runAside(readLists));
    readLists();
    for (auto &helper : helpers)
        helper.wait();
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// The words of a list that a test keeps, read on this thread: the caller
// waits for all the lists anyway. Never in two halves: a test that marks the
// words it finds must not see words past a NUL that ends the content.
WordBuffer scan(WordListFile &file, const WordTest &test, YieldThrottle &throttle)
{
    ScanOptions whole;
    whole.splitMinimum = UINT64_MAX;
    return file.isRegular() && test.canMatch() ? scanRegular(file, test, throttle, whole)
                                               : findMatches(file, test, throttle, whole);
}

} // namespace

Commonness Commonness::fromScowl(const QString &folder, const QString &variant, const WordTest &keep)
{
    const std::vector<ScowlList> lists = scowlLists(folder, variant);
    std::vector<WordBuffer> found(lists.size());
    readSideBySide(lists, [&](size_t i, WordListFile &file, YieldThrottle &throttle) {
        found[i] = scan(file, keep, throttle);
    });
    Commonness data;
    for (size_t i = 0; i < lists.size(); ++i) {
        data.rarity_.resize(data.rarity_.size() + found[i].size(), lists[i].rarity);
        data.words_.append(std::move(found[i]));
    }
    data.index_ = WordIndex(data.words_);
    return data;
}

std::vector<uint16_t> Commonness::scowlRarities(const QString &folder, const QString &variant,
                                                const WordBuffer &words)
{
    // Nothing is kept but the tiers: each list marks the words it holds with
    // its own, and the smallest stays.
    const WordsAmong among(words);
    std::vector<std::atomic<uint16_t>> marks(words.size());
    for (std::atomic<uint16_t> &m : marks)
        m.store(static_cast<uint16_t>(kUnknownRarity), std::memory_order_relaxed);
    const std::vector<ScowlList> lists = scowlLists(folder, variant);
    std::vector<WordTest> tests;
    for (const ScowlList &list : lists)
        tests.push_back(among.marking(marks, list.rarity));
    readSideBySide(lists, [&](size_t i, WordListFile &file, YieldThrottle &throttle) {
        among.mark(scan(file, tests[i], throttle), marks, lists[i].rarity);
    });
    std::vector<uint16_t> rarity;
    rarity.reserve(words.size());
    for (const std::atomic<uint16_t> &m : marks)
        rarity.push_back(m.load(std::memory_order_relaxed));
    return rarity;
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
    data.index_ = WordIndex(data.words_);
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
