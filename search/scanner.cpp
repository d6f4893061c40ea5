#include "scanner.h"

#include "extract.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <future>
#include <memory>
#include <string_view>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A second build of the block loop for processors with AVX2, chosen at run time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUORVELLA_AVX2_SCAN 1
#include <immintrin.h>
#else
#define QUORVELLA_AVX2_SCAN 0
#endif

namespace quorvella {

namespace {

// One 64-byte block of a word list, one bit per byte.
struct Masks
{
    uint64_t sep;  // space, CR, LF: what ends a word in the scan
    uint64_t cnt;  // bytes that start a character of a word (not separators, not removed punctuation)
    uint64_t ctl;  // control characters other than CR and LF, NUL included
    uint64_t high; // bytes of 128 and above
};

inline bool isUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
inline bool isRemovedPunctuationByte(unsigned char b) { return b == ',' || b == '.' || b == ';' || b == ':'; }
inline bool isLineEnd(unsigned char b) { return b == '\r' || b == '\n'; }

[[maybe_unused]] Masks classifyScalar(const unsigned char *q, bool utf8)
{
    Masks m{0, 0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned char b = q[i];
        const uint64_t bit = uint64_t(1) << i;
        const bool sep = b == ' ' || isLineEnd(b);
        if (sep)
            m.sep |= bit;
        if (!sep && !isRemovedPunctuationByte(b) && !(utf8 && isUtf8Continuation(b)))
            m.cnt |= bit;
        if (b < 32 && !isLineEnd(b))
            m.ctl |= bit;
        if (b >= 128)
            m.high |= bit;
    }
    return m;
}

#if defined(__SSE2__)
inline Masks classify(const unsigned char *q, bool utf8)
{
    const __m128i space = _mm_set1_epi8(' '), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i two = _mm_set1_epi8(2), one = _mm_set1_epi8(1);
    const __m128i dot = _mm_set1_epi8('.'), semi = _mm_set1_epi8(';');
    const __m128i c32 = _mm_set1_epi8(32), minus1 = _mm_set1_epi8(-1);
    const __m128i contLimit = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i contOn = utf8 ? minus1 : _mm_setzero_si128();
    Masks m{0, 0, 0, 0};
    __m128i v[4], oddAny = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 16 * k));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v[k], cr), _mm_cmpeq_epi8(v[k], lf));
        const __m128i sep = _mm_or_si128(ends, _mm_cmpeq_epi8(v[k], space));
        // ',' and '.' differ from each other only in bit 1, ':' and ';' only in bit 0.
        const __m128i punct = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v[k], two), dot),
                                           _mm_cmpeq_epi8(_mm_or_si128(v[k], one), semi));
        // Signed compares: 0x80..0xBF are the bytes below (signed) 0xC0.
        const __m128i cont = _mm_and_si128(_mm_cmplt_epi8(v[k], contLimit), contOn);
        const __m128i notCounted = _mm_or_si128(_mm_or_si128(sep, punct), cont);
        // Bytes of 128 and up, and control characters other than line ends:
        // rare, so first only noted for the whole block.
        oddAny = _mm_or_si128(oddAny, _mm_andnot_si128(sep, _mm_cmplt_epi8(v[k], c32)));
        const unsigned shift = 16 * k;
        m.sep |= uint64_t(unsigned(_mm_movemask_epi8(sep))) << shift;
        m.cnt |= uint64_t(~unsigned(_mm_movemask_epi8(notCounted)) & 0xFFFFu) << shift;
    }
    if (_mm_movemask_epi8(oddAny)) [[unlikely]] {
        for (int k = 0; k < 4; ++k) {
            const unsigned shift = 16 * k;
            const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v[k], cr), _mm_cmpeq_epi8(v[k], lf));
            const __m128i below32 = _mm_and_si128(_mm_cmplt_epi8(v[k], c32), _mm_cmpgt_epi8(v[k], minus1));
            m.ctl |= uint64_t(unsigned(_mm_movemask_epi8(_mm_andnot_si128(ends, below32)))) << shift;
            m.high |= uint64_t(unsigned(_mm_movemask_epi8(v[k]))) << shift;
        }
    }
    return m;
}
#else
inline Masks classify(const unsigned char *q, bool utf8) { return classifyScalar(q, utf8); }
#endif

#if QUORVELLA_AVX2_SCAN
// The same in two 32-byte halves, for the loop built for AVX2 processors.
[[gnu::target("avx2")]] inline Masks classifyAvx2(const unsigned char *q, bool utf8)
{
    const __m256i space = _mm256_set1_epi8(' '), cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
    const __m256i two = _mm256_set1_epi8(2), one = _mm256_set1_epi8(1);
    const __m256i dot = _mm256_set1_epi8('.'), semi = _mm256_set1_epi8(';');
    const __m256i c32 = _mm256_set1_epi8(32), minus1 = _mm256_set1_epi8(-1);
    const __m256i contLimit = _mm256_set1_epi8(static_cast<char>(0xC0));
    const __m256i contOn = utf8 ? minus1 : _mm256_setzero_si256();
    Masks m{0, 0, 0, 0};
    __m256i v[2], oddAny = _mm256_setzero_si256();
    for (int k = 0; k < 2; ++k) {
        v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 32 * k));
        const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(v[k], cr), _mm256_cmpeq_epi8(v[k], lf));
        const __m256i sep = _mm256_or_si256(ends, _mm256_cmpeq_epi8(v[k], space));
        const __m256i punct = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_or_si256(v[k], two), dot),
                                              _mm256_cmpeq_epi8(_mm256_or_si256(v[k], one), semi));
        const __m256i cont = _mm256_and_si256(_mm256_cmpgt_epi8(contLimit, v[k]), contOn);
        const __m256i notCounted = _mm256_or_si256(_mm256_or_si256(sep, punct), cont);
        oddAny = _mm256_or_si256(oddAny, _mm256_andnot_si256(sep, _mm256_cmpgt_epi8(c32, v[k])));
        const unsigned shift = 32 * k;
        m.sep |= uint64_t(uint32_t(_mm256_movemask_epi8(sep))) << shift;
        m.cnt |= uint64_t(~uint32_t(_mm256_movemask_epi8(notCounted))) << shift;
    }
    if (_mm256_movemask_epi8(oddAny)) [[unlikely]] {
        for (int k = 0; k < 2; ++k) {
            const unsigned shift = 32 * k;
            const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(v[k], cr), _mm256_cmpeq_epi8(v[k], lf));
            const __m256i below32 = _mm256_and_si256(_mm256_cmpgt_epi8(c32, v[k]), _mm256_cmpgt_epi8(v[k], minus1));
            m.ctl |= uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_andnot_si256(ends, below32)))) << shift;
            m.high |= uint64_t(uint32_t(_mm256_movemask_epi8(v[k]))) << shift;
        }
    }
    return m;
}

bool hasAvx2()
{
    __builtin_cpu_init(); // may run before the library's own start-up code
    return __builtin_cpu_supports("x86-64-v3");
}

bool useAvx2Scan = hasAvx2();
#endif

using MatchList = WordBuffer;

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

// Bits i of x with bits i-n+1..i all set (bits below the block count as clear).
inline uint64_t onesEndingAt(uint64_t x, size_t n)
{
    uint64_t acc = ~uint64_t(0), run = x;
    size_t shift = 0;
    for (size_t w = 1; w <= n; w <<= 1) {
        if (n & w) {
            acc &= run << shift;
            shift += w;
        }
        run &= run << w;
    }
    return acc;
}

// The distinct matches in the order first met. Words sit end to end in one
// buffer and the table holds only their places, so a lookup costs about one
// cache miss even with many thousands of matches.
class MatchSet
{
public:
    MatchSet() : slots_(1024) {}

    void insert(std::string_view w)
    {
        const uint64_t h = std::hash<std::string_view>{}(w) | 1;
        size_t i = h & (slots_.size() - 1);
        for (;; i = (i + 1) & (slots_.size() - 1)) {
            Slot &s = slots_[i];
            if (s.hash == 0)
                break;
            if (s.hash == h && s.len == w.size() && std::memcmp(arena_.data() + s.offset, w.data(), w.size()) == 0)
                return;
        }
        slots_[i] = Slot{h, arena_.size(), w.size()};
        arena_.append(w);
        order_.push_back(i);
        if (order_.size() * 2 > slots_.size())
            grow();
    }

    // The words in the order first met; they already sit in that order.
    MatchList take()
    {
        std::vector<uint64_t> ends;
        ends.reserve(order_.size());
        for (size_t i : order_)
            ends.push_back(slots_[i].offset + slots_[i].len);
        return MatchList(std::move(arena_), std::move(ends));
    }

private:
    struct Slot
    {
        uint64_t hash = 0;
        size_t offset = 0;
        size_t len = 0;
    };

    void grow()
    {
        std::vector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (size_t &k : order_) {
            const Slot &s = old[k];
            size_t i = s.hash & (slots_.size() - 1);
            while (slots_[i].hash != 0)
                i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
            k = i;
        }
    }

    std::vector<Slot> slots_;
    std::string arena_;
    std::vector<size_t> order_;
};

class Scanner
{
public:
    // The matcher is copied: it keeps scratch space, and each thread needs its own.
    Scanner(const PatternMatcher &matcher, YieldThrottle &throttle, Encoding enc)
        : matcher_(matcher), throttle_(throttle), utf8_(enc == Encoding::Utf8), enc_(enc),
          length_(matcher.length()), asciiBits_(matcher.asciiLiteralBits())
    {
    }

    MatchList matches() { return found_.take(); }

    // Scans the whole lines of [p, p + n), p being a line start; with `final`,
    // all of it. Returns how many bytes it consumed.
    size_t feed(const unsigned char *p, size_t n, bool final);
    size_t scanBlocks(size_t end);
    size_t scanBlocksPortable(size_t end);
#if QUORVELLA_AVX2_SCAN
    size_t scanBlocksAvx2(size_t end);
#endif

    bool ended() const { return ended_; }
    bool invalid() const { return invalid_; }

private:
    void candidate(size_t tokStart, size_t tokEnd);
    void processLine(size_t ls, size_t from, size_t le);

    const PatternMatcher matcher_;
    YieldThrottle &throttle_;
    const bool utf8_;
    const Encoding enc_;
    const size_t length_;
    const uint32_t asciiBits_;
    MatchSet found_;
    Utf8Checker checker_;
    bool ended_ = false;
    bool invalid_ = false;

    // Per feed:
    const unsigned char *p_ = nullptr;
    size_t end_ = 0;
    size_t processedUpTo_ = 0;
    Text word_;
    std::string key_;
};

size_t Scanner::feed(const unsigned char *p, size_t n, bool final)
{
    size_t end = n;
    if (!final) {
        while (end > 0 && !isLineEnd(p[end - 1]))
            --end;
        if (end == 0)
            return 0;
    }
    p_ = p;
    end_ = end;
    processedUpTo_ = 0;
    scanBlocks(end);
    if ((final || ended_) && utf8_ && checker_.midSequence())
        invalid_ = true;
    if (ended_)
        return n;
    return end;
}

#define SCAN_NAME scanBlocksPortable
#define SCAN_TARGET
#define SCAN_CLASSIFY classify
#include "scan_blocks.inc"
#undef SCAN_NAME
#undef SCAN_TARGET
#undef SCAN_CLASSIFY

#if QUORVELLA_AVX2_SCAN
#define SCAN_NAME scanBlocksAvx2
#define SCAN_TARGET [[gnu::target("arch=x86-64-v3")]]
#define SCAN_CLASSIFY classifyAvx2
#include "scan_blocks.inc"
#undef SCAN_NAME
#undef SCAN_TARGET
#undef SCAN_CLASSIFY
#endif

size_t Scanner::scanBlocks(size_t end)
{
#if QUORVELLA_AVX2_SCAN
    if (useAvx2Scan)
        return scanBlocksAvx2(end);
#endif
    return scanBlocksPortable(end);
}

void Scanner::candidate(size_t tokStart, size_t tokEnd)
{
    if (tokStart < processedUpTo_)
        return;
    // Most words are plain ASCII: with no control character the line's trimming
    // cannot touch them, and with no punctuation the word is the token itself.
    const unsigned char *t = p_ + tokStart;
    const size_t n = tokEnd - tokStart;
    if (n == length_) {
        bool plain = true;
        uint32_t bits = 0;
        for (size_t i = 0; i < n; ++i) {
            plain &= t[i] > 32 && t[i] < 127 && !isRemovedPunctuationByte(t[i]);
            bits |= uint32_t(1) << (t[i] & 31);
        }
        if (plain) {
            if ((asciiBits_ & ~bits) == 0 && matcher_.matchesAscii(t, n)) {
                char word[kMaxPatternLength];
                for (size_t i = 0; i < n; ++i)
                    word[i] = static_cast<char>(lowerChar(t[i]));
                found_.insert(std::string_view(word, n));
            }
            return;
        }
    }
    size_t ls = tokStart;
    while (ls > 0 && !isLineEnd(p_[ls - 1]))
        --ls;
    size_t le = tokEnd;
    while (le < end_ && !isLineEnd(p_[le]) && p_[le] != 0)
        ++le;
    processLine(ls, tokStart, le);
    processedUpTo_ = le;
}

void Scanner::processLine(size_t ls, size_t from, size_t le)
{
    // The line's words from `from` on, exactly as ExtractWords gives them; only
    // those of the pattern's length are decoded and tried. Earlier words of the
    // line are done already: none of them could match, or the fast path had them.
    const unsigned char *p = p_;
    size_t a = ls, b = le;
    while (a < b && p[a] <= 32)
        ++a;
    while (b > a && p[b - 1] <= 32)
        --b;
    size_t i = std::max(a, from);
    while (i < b && p[i] == ' ')
        ++i;
    while (i < b) {
        size_t j = i;
        size_t len = 0;
        for (; j < b && p[j] != ' '; ++j)
            len += !isRemovedPunctuationByte(p[j]) && !(utf8_ && isUtf8Continuation(p[j]));
        if (len == length_) {
            word_.clear();
            decodeAppend(std::string_view(reinterpret_cast<const char *>(p + i), j - i), enc_, word_);
            std::erase_if(word_, isRemovedPunctuation);
            for (char32_t &c : word_)
                c = lowerChar(c);
            if (matcher_.matches(word_)) {
                key_.clear();
                for (char32_t c : word_)
                    appendUtf8(c, key_);
                found_.insert(key_);
            }
        }
        throttle_.tick();
        i = j;
        while (i < b && p[i] == ' ')
            ++i;
    }
}

} // namespace

bool setWideScan(bool on)
{
#if QUORVELLA_AVX2_SCAN
    const bool was = useAvx2Scan;
    useAvx2Scan = on && hasAvx2();
    return was;
#else
    (void)on;
    return false;
#endif
}

MatchList findMatchesIn(std::string_view content, const PatternMatcher &matcher, YieldThrottle &throttle)
{
    if (!matcher.canMatch())
        return {};
    for (Encoding enc : {Encoding::Utf8, Encoding::Cp1252}) {
        Scanner scanner(matcher, throttle, enc);
        const size_t skip = bomLength(content, enc);
        scanner.feed(reinterpret_cast<const unsigned char *>(content.data()) + skip, content.size() - skip, true);
        if (!scanner.invalid())
            return scanner.matches();
    }
    return {};
}

namespace {

struct Part
{
    MatchList out;
    bool ended = false;   // a NUL byte ended the content
    bool invalid = false; // not UTF-8 after all
};

// Scans bytes [from, to) of a regular file, `from` being a line start. They are
// streamed through a buffer that stays in the cache; a line longer than the
// buffer makes it grow.
Part scanRange(const WordListFile &file, const PatternMatcher &matcher, YieldThrottle &throttle, Encoding enc,
               uint64_t from, uint64_t to)
{
    Part part;
    Scanner scanner(matcher, throttle, enc);
    size_t size = size_t(1) << 20;
    std::unique_ptr<unsigned char[]> buf(new unsigned char[size]);
    size_t have = 0;
    uint64_t offset = from;
    bool atStart = from == 0;
    for (;;) {
        if (have == size) {
            std::unique_ptr<unsigned char[]> bigger(new unsigned char[size * 2]);
            std::memcpy(bigger.get(), buf.get(), have);
            buf = std::move(bigger);
            size *= 2;
        }
        const size_t want = static_cast<size_t>(std::min<uint64_t>(size - have, to - offset));
        const size_t r = want ? file.readAt(buf.get() + have, want, offset) : 0;
        offset += r;
        const bool eof = r == 0;
        have += r;
        size_t skip = 0;
        if (atStart) {
            if (!eof && have < kUtf8Bom.size())
                continue;
            atStart = false;
            skip = bomLength(std::string_view(reinterpret_cast<char *>(buf.get()), have), enc);
        }
        const size_t used = skip + scanner.feed(buf.get() + skip, have - skip, eof);
        part.invalid = scanner.invalid();
        part.ended = scanner.ended();
        if (part.invalid || part.ended || eof) {
            part.out = scanner.matches();
            return part;
        }
        std::memmove(buf.get(), buf.get() + used, have - used);
        have -= used;
    }
}

// Below this size a second thread costs more than it saves.
constexpr uint64_t kSplitMinimum = uint64_t(4) << 20;

// Where the second half of the file starts: just after the first line end
// from the middle on, or 0 when there is none near it.
uint64_t splitPoint(const WordListFile &file, uint64_t size)
{
    if (size < kSplitMinimum)
        return 0;
    unsigned char window[1 << 16];
    const uint64_t mid = size / 2;
    const size_t r = file.readAt(window, sizeof window, mid);
    for (size_t i = 0; i < r; ++i) {
        if (isLineEnd(window[i]))
            return mid + i + 1;
    }
    return 0;
}

} // namespace

MatchList findMatches(WordListFile &file, const PatternMatcher &matcher, YieldThrottle &throttle)
{
    if (!matcher.canMatch())
        return {};
    if (!file.isRegular()) {
        // Pipes and devices cannot be read twice; hold their content.
        const std::string content = file.readContent();
        return findMatchesIn(content, matcher, throttle);
    }
    const uint64_t split = splitPoint(file, file.size());
    for (Encoding enc : {Encoding::Utf8, Encoding::Cp1252}) {
        if (split == 0) {
            Part whole = scanRange(file, matcher, throttle, enc, 0, UINT64_MAX);
            if (!whole.invalid)
                return std::move(whole.out);
            continue;
        }
        // Both halves at once, the second on a helper thread; this thread goes
        // on yielding to the window while it waits.
        auto second = std::async(std::launch::async, [&file, &matcher, enc, split] {
            YieldThrottle silent({});
            return scanRange(file, matcher, silent, enc, split, UINT64_MAX);
        });
        Part first = scanRange(file, matcher, throttle, enc, 0, split);
        while (second.wait_for(YieldThrottle::kInterval) != std::future_status::ready)
            throttle.yieldNow();
        Part rest = second.get();
        if (first.invalid || (!first.ended && rest.invalid))
            continue;
        if (first.ended)
            return std::move(first.out);
        std::unordered_set<std::string_view> seen;
        seen.reserve(first.out.size());
        for (size_t i = 0; i < first.out.size(); ++i)
            seen.insert(first.out[i]);
        // The views point into first.out: nothing may be added to it while they are used.
        MatchList fresh;
        for (size_t i = 0; i < rest.out.size(); ++i) {
            if (!seen.contains(rest.out[i]))
                fresh.push_back(rest.out[i]);
        }
        seen.clear();
        for (size_t i = 0; i < fresh.size(); ++i)
            first.out.push_back(fresh[i]);
        return std::move(first.out);
    }
    return {};
}

} // namespace quorvella
