// The order of the results: the locale's collation, then code points, each word once.
#include "collation.h"

#include "text.h"
#include "throttle.h"
#include "workers.h"

#include <QChar>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <string>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucasemap.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>
#include <unordered_map>
#include <vector>

namespace quorvella {

namespace {

// Fewer words than this are sorted at once on the calling thread: starting
// threads would cost more than the work.
constexpr size_t kAsideFrom = 4096;
// From this many words on, two threads share the sort keys and the sorting.
constexpr size_t kTwoThreadsFrom = size_t(1) << 15;

// A collator set up exactly as QCollator sets up a case-insensitive one, so
// its sort keys order texts as QCollator::compare does. Null for the C
// locale, where QCollator compares case-folded UTF-16 itself.
std::unique_ptr<icu::Collator> openCollator(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().toLatin1().replace('-', '_');
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale(name.constData()), status));
    if (U_FAILURE(status) || !c)
        return nullptr;
    c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    c->setAttribute(UCOL_STRENGTH, UCOL_SECONDARY, status);
    c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_OFF, status);
    c->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
    return U_SUCCESS(status) ? std::move(c) : nullptr;
}

// Appends v + 1 in UTF-8's layout, which keeps the order of numbers under a
// byte compare and, shifted by one, never writes a zero byte.
void appendOrdered(std::string &key, uint32_t v) { appendUtf8(static_cast<char32_t>(v + 1), key); }

// Makes byte strings whose order (a byte compare, shorter first) is the
// collation's order, and which hold no zero byte. One per thread: ICU
// collators are cloned rather than shared between threads.
class KeyMaker
{
public:
    explicit KeyMaker(const icu::Collator *collator) : collator_(collator ? collator->clone() : nullptr) { }

    void make(std::string_view word, std::string &key)
    {
        key.clear();
        if (collator_)
            icuKey(word, key);
        else
            cKey(word, key);
    }

private:
    void icuKey(std::string_view word, std::string &key)
    {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        if (utf16_.size() < word.size() + 1)
            utf16_.resize(word.size() + 1);
        u_strFromUTF8WithSub(utf16_.data(), static_cast<int32_t>(utf16_.size()), &length, word.data(),
                             static_cast<int32_t>(word.size()), 0xFFFD, nullptr, &status);
        key.resize(std::max<size_t>(key.capacity(), 32));
        int32_t size = collator_->getSortKey(utf16_.data(), length, reinterpret_cast<uint8_t *>(key.data()),
                                             static_cast<int32_t>(key.size()));
        if (size > static_cast<int32_t>(key.size())) {
            key.resize(static_cast<size_t>(size));
            size = collator_->getSortKey(utf16_.data(), length, reinterpret_cast<uint8_t *>(key.data()), size);
        }
        // ICU ends its keys with a zero byte and has none elsewhere.
        key.resize(size > 0 ? static_cast<size_t>(size) - 1 : 0);
    }

    // Without a locale's collation, texts compare by their case-folded code
    // points, the C locale's own order (UTF-16 units would put U+10000 and
    // above before U+E000 to U+FFFF).
    static void cKey(std::string_view word, std::string &key)
    {
        const auto *s = reinterpret_cast<const uint8_t *>(word.data());
        const auto length = static_cast<int32_t>(word.size());
        // Most words are ASCII below DEL: there folding only lowers A to Z, and each code point is one byte.
        if (std::all_of(s, s + length, [](uint8_t c) { return c < 0x7F; })) {
            key.resize(word.size());
            for (int32_t i = 0; i < length; ++i)
                key[static_cast<size_t>(i)] = static_cast<char>((s[i] >= 'A' && s[i] <= 'Z' ? s[i] + 32 : s[i]) + 1);
            return;
        }
        for (int32_t i = 0; i < length;) {
            UChar32 c;
            U8_NEXT(s, i, length, c);
            if (c < 0)
                c = 0xFFFD;
            appendOrdered(key, QChar::toCaseFolded(static_cast<char32_t>(c)));
        }
    }

    std::unique_ptr<icu::Collator> collator_;
    std::vector<UChar> utf16_;
};

// A word's place in a sort: its key's first eight bytes as one number, the
// rest kept aside, and the word.
struct Entry
{
    uint64_t head;
    uint32_t word;
    uint32_t tail;
};

constexpr uint32_t kNoTail = UINT32_MAX;

struct Part
{
    LargeVector<Entry> entries;
    // The keys' bytes beyond the head, each ended by a zero byte.
    LargeString tails;
};

int compareKeys(const Entry &a, const Part &pa, const Entry &b, const Part &pb)
{
    if (a.head != b.head)
        return a.head < b.head ? -1 : 1;
    // Keys hold no zero bytes: a zero last byte means both ended early, alike.
    if ((a.head & 0xFF) == 0)
        return 0;
    const char *ta = a.tail == kNoTail ? "" : pa.tails.data() + a.tail;
    const char *tb = b.tail == kNoTail ? "" : pb.tails.data() + b.tail;
    return std::strcmp(ta, tb);
}

bool before(const WordBuffer &words, const Entry &a, const Part &pa, const Entry &b, const Part &pb)
{
    const int c = compareKeys(a, pa, b, pb);
    if (c != 0)
        return c < 0;
    // Bytes of UTF-8 compare as their code points do.
    return words[a.word] < words[b.word];
}

// Orders entries by their heads alone, a byte at a time from the last
// (a radix sort), which takes far fewer steps than comparing them.
void sortByHead(LargeVector<Entry> &entries)
{
    LargeVector<Entry> other(entries.size());
    for (unsigned shift = 0; shift < 64; shift += 8) {
        size_t count[257] = {};
        for (const Entry &e : entries)
            ++count[((e.head >> shift) & 0xFF) + 1];
        // A byte that is the same in every head orders nothing.
        if (std::find(count + 1, count + 257, entries.size()) != count + 257)
            continue;
        for (size_t b = 1; b < 257; ++b)
            count[b] += count[b - 1];
        for (const Entry &e : entries)
            other[count[(e.head >> shift) & 0xFF]++] = e;
        entries.swap(other);
    }
}

void sortPart(const WordBuffer &words, const uint32_t *first, const uint32_t *last, const icu::Collator *collator,
              Part &part)
{
    KeyMaker maker(collator);
    std::string key;
    part.entries.reserve(static_cast<size_t>(last - first));
    for (const uint32_t *p = first; p != last; ++p) {
        maker.make(words[*p], key);
        Entry e{0, *p, kNoTail};
        for (size_t i = 0; i < 8; ++i)
            e.head = (e.head << 8) | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0);
        if (key.size() > 8) {
            if (part.tails.size() + key.size() >= kNoTail)
                throw std::bad_alloc();
            e.tail = static_cast<uint32_t>(part.tails.size());
            part.tails.append(key.data() + 8, key.size() - 8);
            part.tails += '\0';
        }
        part.entries.push_back(e);
    }
    sortByHead(part.entries);
    // Then each run of equal heads by the rest of the key and the word.
    auto &e = part.entries;
    for (size_t i = 0; i < e.size();) {
        size_t j = i + 1;
        while (j < e.size() && e[j].head == e[i].head)
            ++j;
        if (j - i > 1)
            std::sort(e.begin() + static_cast<ptrdiff_t>(i), e.begin() + static_cast<ptrdiff_t>(j),
                      [&](const Entry &a, const Entry &b) { return before(words, a, part, b, part); });
        i = j;
    }
}

struct FoldHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// The positions of the words to keep, in file order: of words that are equal
// once case-folded, the first. Only a word that folding changes can equal
// another once folded (two unchanged words were different already), so only
// those are folded and remembered.
LargeVector<uint32_t> withoutRepeats(const WordBuffer &words)
{
    const size_t n = words.size();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> caseMap(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status),
                                                                 &ucasemap_close);
    if (U_FAILURE(status))
        throw std::bad_alloc();
    std::vector<bool> changed(n, false), dropped(n, false);
    std::unordered_map<std::string, uint32_t, FoldHash, std::equal_to<>> firstOfFold;
    std::string folded;
    for (size_t i = 0; i < n; ++i) {
        const std::string_view w = words[i];
        if (std::all_of(w.begin(), w.end(),
                        [](char c) { return static_cast<uint8_t>(c) < 0x80 && !(c >= 'A' && c <= 'Z'); }))
            continue;
        folded.resize(w.size() * 3 + 16);
        status = U_ZERO_ERROR;
        const int32_t length = ucasemap_utf8FoldCase(caseMap.get(), folded.data(), static_cast<int32_t>(folded.size()),
                                                     w.data(), static_cast<int32_t>(w.size()), &status);
        if (U_FAILURE(status))
            throw std::bad_alloc();
        folded.resize(static_cast<size_t>(length));
        if (folded == w)
            continue;
        changed[i] = true;
        if (!firstOfFold.try_emplace(folded, static_cast<uint32_t>(i)).second)
            dropped[i] = true;
    }
    if (!firstOfFold.empty()) {
        for (size_t i = 0; i < n; ++i) {
            if (changed[i])
                continue;
            const auto it = firstOfFold.find(words[i]);
            if (it == firstOfFold.end())
                continue;
            if (it->second > i) {
                dropped[it->second] = true;
                it->second = static_cast<uint32_t>(i);
            } else {
                dropped[i] = true;
            }
        }
    }
    LargeVector<uint32_t> kept;
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (!dropped[i])
            kept.push_back(static_cast<uint32_t>(i));
    }
    return kept;
}

LargeVector<uint32_t> sortedOrder(const WordBuffer &words, const icu::Collator *collator)
{
    LargeVector<uint32_t> kept = withoutRepeats(words);
    const size_t half = kept.size() >= kTwoThreadsFrom ? kept.size() / 2 : kept.size();
    Part first, second;
    std::future<void> other;
    if (half < kept.size())
        other = runAside([&] { sortPart(words, kept.data() + half, kept.data() + kept.size(), collator, second); });
    try {
        sortPart(words, kept.data(), kept.data() + half, collator, first);
    } catch (...) {
        // The other half works on this frame's vectors: it ends first.
        if (other.valid())
            other.wait();
        throw;
    }
    if (other.valid())
        other.get();

    const size_t count = kept.size();
    LargeVector<uint32_t>().swap(kept);
    LargeVector<uint32_t> order;
    order.reserve(count);
    // Words come without exact repeats; should one slip in, it sorts next to
    // its twin (same key, same bytes) and is left out here.
    const Entry *previous = nullptr;
    const Part *previousPart = nullptr;
    auto add = [&](const Entry &e, const Part &part) {
        if (previous && compareKeys(*previous, *previousPart, e, part) == 0 && words[previous->word] == words[e.word])
            return;
        order.push_back(e.word);
        previous = &e;
        previousPart = &part;
    };
    auto a = first.entries.cbegin(), b = second.entries.cbegin();
    while (a != first.entries.cend() && b != second.entries.cend()) {
        if (before(words, *b, second, *a, first))
            add(*b++, second);
        else
            add(*a++, first);
    }
    for (; a != first.entries.cend(); ++a)
        add(*a, first);
    for (; b != second.entries.cend(); ++b)
        add(*b, second);
    return order;
}

} // namespace

struct TextCollator::Keys
{
    std::unique_ptr<icu::Collator> collator;
};

TextCollator::TextCollator() : keys_(std::make_shared<Keys>())
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    std::const_pointer_cast<Keys>(keys_)->collator = openCollator(collator_.locale());
}

namespace {

// The next code point of `s` at `i`, case-folded; a lone surrogate stands for itself.
char32_t nextFolded(const QString &s, qsizetype &i)
{
    char32_t c = s[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < s.size() && s[i].isLowSurrogate())
        c = QChar::surrogateToUcs4(static_cast<char16_t>(c), s[i++].unicode());
    return QChar::toCaseFolded(c);
}

} // namespace

int TextCollator::compare(const QString &a, const QString &b) const
{
    if (keys_->collator)
        return collator_.compare(a, b);
    // The order the sort keys give without a collation (see KeyMaker::cKey).
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t x = nextFolded(a, i), y = nextFolded(b, j);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return (i < a.size()) - (j < b.size());
}

bool TextCollator::lessThan(const QString &a, const QString &b) const
{
    const int c = compare(a, b);
    if (c != 0)
        return c < 0;
    return u_strCompare(reinterpret_cast<const UChar *>(a.utf16()), static_cast<int32_t>(a.size()),
                        reinterpret_cast<const UChar *>(b.utf16()), static_cast<int32_t>(b.size()), true)
        < 0;
}

SortedWords TextCollator::sortedUnique(WordBuffer words, const std::function<void()> &yield) const
{
    if (words.size() > UINT32_MAX)
        throw std::bad_alloc();
    const icu::Collator *collator = keys_->collator.get();
    LargeVector<uint32_t> order;
    if (!yield || words.size() < kAsideFrom) {
        order = sortedOrder(words, collator);
    } else {
        // The window thread stays with the window while others sort, and
        // answers as often as while the file is read.
        std::future<LargeVector<uint32_t>> done = runAside([&] { return sortedOrder(words, collator); });
        try {
            while (done.wait_for(YieldThrottle::kInterval) != std::future_status::ready)
                yield();
        } catch (...) {
            // The sort reads this frame's words: it ends first.
            done.wait();
            throw;
        }
        order = done.get();
    }
    return SortedWords(std::move(words), std::move(order));
}

LargeVector<uint32_t> firstOfEachFold(const WordBuffer &words) { return withoutRepeats(words); }

QString wordText(std::string_view utf8)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QStringList toQStringList(const SortedWords &words)
{
    QStringList list;
    list.reserve(static_cast<qsizetype>(words.size()));
    for (size_t i = 0; i < words.size(); ++i)
        list.push_back(wordText(words[i]));
    return list;
}

} // namespace quorvella
