#include "scanner.h"

#include "extract.h"
#include "workers.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <future>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Builds of the block loop for processors with AVX2 and with AVX-512, chosen at run time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QUORVELLA_AVX2_SCAN 1
#include <cpuid.h>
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
    uint64_t eol;  // CR and LF; in the portable build only filled in where ctl or high is not empty
    uint64_t nul;  // NUL bytes; likewise
};

inline bool isUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
inline bool isRemovedPunctuationByte(unsigned char b) { return b == ',' || b == '.' || b == ';' || b == ':'; }
inline bool isLineEnd(unsigned char b) { return b == '\r' || b == '\n'; }

[[maybe_unused]] Masks classifyScalar(const unsigned char *q, bool utf8)
{
    Masks m{0, 0, 0, 0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned char b = q[i];
        const uint64_t bit = uint64_t(1) << i;
        const bool sep = b == ' ' || isLineEnd(b);
        if (sep)
            m.sep |= bit;
        if (isLineEnd(b))
            m.eol |= bit;
        if (b == 0)
            m.nul |= bit;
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
    Masks m{0, 0, 0, 0, 0, 0};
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
            m.eol |= uint64_t(unsigned(_mm_movemask_epi8(ends))) << shift;
            m.nul |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v[k], _mm_setzero_si128())))) << shift;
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
// The same with one table look-up per half-byte: each byte's classes are the
// bits both its high and its low half allow. A class is a set of bytes that
// one range of high halves and one range of low halves make up.
namespace nibble {
constexpr uint8_t kSpace = 1, kEol = 2, kComma = 4, kColon = 8, kCtl0 = 16, kCtl1 = 32, kCont = 64, kNul = 128;
// By high half: 0x0_, 0x1_, 0x2_, 0x3_, ..., 0x8_ to 0xB_ continuation bytes.
constexpr uint8_t kHigh[16] = {kEol | kCtl0 | kNul, kCtl1, kSpace | kComma, kColon, 0, 0, 0, 0,
                               kCont, kCont, kCont, kCont, 0, 0, 0, 0};
// By low half: space 0x20, LF 0x0A, CR 0x0D, ',' 0x2C, '.' 0x2E, ':' 0x3A, ';' 0x3B, NUL 0x00.
constexpr uint8_t kLow[16] = {
    kSpace | kCtl0 | kCtl1 | kCont | kNul, kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont,
    kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont,
    kCtl0 | kCtl1 | kCont, kCtl0 | kCtl1 | kCont, kEol | kCtl1 | kCont | kColon, kCtl0 | kCtl1 | kCont | kColon,
    kCtl0 | kCtl1 | kCont | kComma, kEol | kCtl1 | kCont, kCtl0 | kCtl1 | kCont | kComma, kCtl0 | kCtl1 | kCont};
} // namespace nibble

[[gnu::target("avx2")]] inline uint32_t anyOf(__m256i cls, uint8_t classes)
{
    const __m256i hit = _mm256_and_si256(cls, _mm256_set1_epi8(static_cast<char>(classes)));
    return ~uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hit, _mm256_setzero_si256())));
}

[[gnu::target("avx2")]] inline Masks classifyAvx2(const unsigned char *q, bool utf8)
{
    using namespace nibble;
    const __m256i high = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(kHigh)));
    const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(kLow)));
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    const uint8_t notCounted = kSpace | kEol | kComma | kColon | (utf8 ? kCont : 0);
    Masks m{0, 0, 0, 0, 0, 0};
    __m256i cls[2];
    for (int k = 0; k < 2; ++k) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 32 * k));
        cls[k] = _mm256_and_si256(_mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), low4)),
                                  _mm256_shuffle_epi8(low, _mm256_and_si256(v, low4)));
        const unsigned shift = 32 * k;
        m.sep |= uint64_t(anyOf(cls[k], kSpace | kEol)) << shift;
        m.cnt |= uint64_t(~anyOf(cls[k], notCounted)) << shift;
        m.ctl |= uint64_t(anyOf(cls[k], kCtl0 | kCtl1)) << shift;
        m.high |= uint64_t(uint32_t(_mm256_movemask_epi8(v))) << shift;
        m.eol |= uint64_t(anyOf(cls[k], kEol)) << shift;
    }
    if (m.ctl | m.high) [[unlikely]] {
        for (int k = 0; k < 2; ++k)
            m.nul |= uint64_t(anyOf(cls[k], kNul)) << (32 * k);
    }
    return m;
}

// A 16-byte table in each lane of a 64-byte vector. (The unmasked broadcast
// draws a false warning from GCC 12.)
[[gnu::target("arch=x86-64-v4")]] inline __m512i lanes16(const uint8_t *t)
{
    return _mm512_mask_broadcast_i32x4(_mm512_setzero_si512(), 0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
}

// The same in one 64-byte vector, each class read straight into a mask.
[[gnu::target("arch=x86-64-v4")]] inline Masks classify512(const unsigned char *q, bool utf8)
{
    using namespace nibble;
    const __m512i high = lanes16(kHigh);
    const __m512i low = lanes16(kLow);
    const __m512i low4 = _mm512_set1_epi8(0x0F);
    const auto notCounted = static_cast<char>(kSpace | kEol | kComma | kColon | (utf8 ? kCont : 0));
    const __m512i v = _mm512_loadu_si512(q);
    const __m512i cls = _mm512_and_si512(_mm512_shuffle_epi8(high, _mm512_and_si512(_mm512_srli_epi16(v, 4), low4)),
                                         _mm512_shuffle_epi8(low, _mm512_and_si512(v, low4)));
    Masks m{0, 0, 0, 0, 0, 0};
    m.sep = _mm512_test_epi8_mask(cls, _mm512_set1_epi8(kSpace | kEol));
    m.cnt = ~_mm512_test_epi8_mask(cls, _mm512_set1_epi8(notCounted));
    m.ctl = _mm512_test_epi8_mask(cls, _mm512_set1_epi8(kCtl0 | kCtl1));
    m.high = _mm512_movepi8_mask(v);
    m.eol = _mm512_test_epi8_mask(cls, _mm512_set1_epi8(kEol));
    if (m.ctl | m.high) [[unlikely]]
        m.nul = _mm512_test_epi8_mask(cls, _mm512_set1_epi8(static_cast<char>(kNul)));
    return m;
}

bool hasAvx2()
{
    __builtin_cpu_init(); // may run before the library's own start-up code
    return __builtin_cpu_supports("x86-64-v3");
}

bool hasAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("x86-64-v4");
}
#endif

// The best block loop this processor runs.
ScanBuild bestScanBuild()
{
#if QUORVELLA_AVX2_SCAN
    if (hasAvx512())
        return ScanBuild::Avx512;
    if (hasAvx2())
        return ScanBuild::Avx2;
#endif
    return ScanBuild::Portable;
}

ScanBuild scanBuild = bestScanBuild();

#if QUORVELLA_AVX2_SCAN

// Gathering and scattering bits (BMI2) takes a few cycles on Intel processors
// and on AMD ones from Zen 3 on; earlier AMD processors take hundreds.
bool hasFastPext()
{
    unsigned a, b, c, d;
    if (!hasAvx2() || !__get_cpuid(0, &a, &b, &c, &d))
        return false;
    char vendor[12];
    std::memcpy(vendor, &b, 4);
    std::memcpy(vendor + 4, &d, 4);
    std::memcpy(vendor + 8, &c, 4);
    const std::string_view v(vendor, 12);
    if (v == "GenuineIntel")
        return true;
    if (v != "AuthenticAMD" || !__get_cpuid(1, &a, &b, &c, &d))
        return false;
    const unsigned family = ((a >> 8) & 0xF) + (((a >> 8) & 0xF) == 0xF ? (a >> 20) & 0xFF : 0);
    return family >= 0x19;
}

const bool fastPext = hasFastPext();
#endif

using MatchList = WordBuffer;


// The bits of `seeds` and, going down from each, the bits of `through` that
// follow on from it without a gap: a carry that runs from the top down.
inline uint64_t fillDown(uint64_t seeds, uint64_t through)
{
    for (unsigned shift = 1; shift < 64; shift <<= 1) {
        seeds |= (seeds >> shift) & through;
        through &= through >> shift;
    }
    return seeds;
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
// buffer. A word of up to 8 bytes is its own key: a table of those bytes
// alone finds it (no word holds a zero byte), so the table is small enough
// to stay near the processor. A longer word's slot holds its first 8 bytes,
// so most lookups touch one slot and nothing else. Short words wait in a
// small queue while their slots are fetched from memory, so that the lookups
// of several words overlap; they are put in the table in the order they came.
class MatchSet
{
public:
    // The tables are made with the first word: most sets of a search stay empty.
    explicit MatchSet(YieldThrottle &throttle) : throttle_(throttle) {}

    void insert(std::string_view w)
    {
        if (w.size() > 16) {
            flush();
            makeTables();
            insertNow(w, hashOf(w));
            return;
        }
        char padded[16] = {};
        std::memcpy(padded, w.data(), w.size());
        insertPadded(padded, w.size());
    }

    // The same for a word of at most 16 bytes at `padded`, which holds zeros after it up to 16.
    void insertPadded(const char *padded, size_t n)
    {
        makeTables();
        Waiting &q = queue_[queued_ % kQueue];
        if (queued_ >= kQueue)
            insertWaiting(q);
        std::memcpy(q.bytes, padded, sizeof q.bytes);
        q.len = static_cast<uint32_t>(n);
        uint64_t head, k1;
        std::memcpy(&head, padded, 8);
        std::memcpy(&k1, padded + 8, 8);
        q.hash = mix(head, k1, n);
        if (n <= 8)
            __builtin_prefetch(&short_[q.hash & (short_.size() - 1)]);
        else
            __builtin_prefetch(&slots_[q.hash & (slots_.size() - 1)]);
        ++queued_;
    }

    bool empty() const { return ends_.empty() && queued_ == 0; }

    // How many different words it holds.
    size_t count()
    {
        flush();
        return ends_.size();
    }

    // The words in the order first met; they already sit in that order.
    MatchList take()
    {
        flush();
        std::vector<uint64_t>().swap(short_);
        shortCount_ = 0;
        std::vector<Slot>().swap(slots_);
        longCount_ = 0;
        return MatchList(std::move(arena_), std::move(ends_));
    }

private:
    struct Slot
    {
        uint64_t head = 0; // the word's first 8 bytes
        uint32_t id = 0;   // 1 + the word's place in the order met; 0: empty
        uint16_t len = 0;
        uint16_t tag = 0;  // more bits of the hash
    };
    struct Waiting
    {
        char bytes[16];
        uint32_t len = 0;
        uint64_t hash = 0;
    };
    static constexpr size_t kQueue = 16;

    void makeTables()
    {
        if (short_.empty()) [[unlikely]] {
            short_.assign(1024, 0);
            slots_.assign(1024, Slot{});
        }
    }

    static uint64_t headOf(std::string_view w)
    {
        uint64_t h = 0;
        std::memcpy(&h, w.data(), std::min<size_t>(w.size(), 8));
        return h;
    }

    static uint64_t hashOf(std::string_view w)
    {
        uint64_t k1 = 0;
        if (w.size() > 8)
            std::memcpy(&k1, w.data() + 8, std::min<size_t>(w.size() - 8, 8));
        return mix(headOf(w), k1, w.size(), w.size() > 16 ? std::hash<std::string_view>{}(w.substr(16)) : 0);
    }

    // The hash of a word from its first and second 8 bytes (zeros past its
    // end), its length, and a hash of any further bytes.
    static uint64_t mix(uint64_t head, uint64_t k1, size_t size, uint64_t rest = 0)
    {
        uint64_t h = (head * 0x9E3779B97F4A7C15u ^ (k1 + size) * 0xC2B2AE3D27D4EB4Fu) ^ rest;
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9u;
        h ^= h >> 29;
        return h;
    }

    // The hash of a word of up to 8 bytes from those bytes alone.
    static uint64_t shortHash(uint64_t head) { return mix(head, 0, (std::bit_width(head) + 7) / 8); }

    void flush()
    {
        const size_t n = std::min(queued_, kQueue);
        for (size_t k = queued_ - n; k < queued_; ++k)
            insertWaiting(queue_[k % kQueue]);
        queued_ = 0;
    }

    void insertWaiting(const Waiting &q) { insertNow(std::string_view(q.bytes, q.len), q.hash); }

    void insertNow(std::string_view w, uint64_t hash)
    {
        const uint64_t head = headOf(w);
        if (w.size() <= 8) {
            const size_t mask = short_.size() - 1;
            size_t i = hash & mask;
            for (; short_[i] != 0; i = (i + 1) & mask) {
                if (short_[i] == head)
                    return;
            }
            add(w);
            short_[i] = head;
            if (++shortCount_ * 4 > short_.size() * 3)
                growShort();
            return;
        }
        const uint16_t tag = static_cast<uint16_t>(hash >> 48);
        const size_t mask = slots_.size() - 1;
        size_t i = hash & mask;
        for (;; i = (i + 1) & mask) {
            const Slot &s = slots_[i];
            if (s.id == 0)
                break;
            if (s.head == head && s.len == w.size() && s.tag == tag
                && std::memcmp(word(s.id - 1).data() + 8, w.data() + 8, w.size() - 8) == 0)
                return;
        }
        add(w);
        slots_[i] = Slot{head, static_cast<uint32_t>(ends_.size()), static_cast<uint16_t>(w.size()), tag};
        if (++longCount_ * 4 > slots_.size() * 3)
            growLong();
    }

    void add(std::string_view w)
    {
        arena_.append(w);
        ends_.push_back(arena_.size());
    }

    std::string_view word(size_t i) const
    {
        const uint64_t from = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(arena_).substr(from, ends_[i] - from);
    }

    // A table twice the size, zeroed in steps, with the window's turns between:
    // zeroing millions of slots takes a while.
    template <typename T>
    std::vector<T> doubled(std::vector<T> &table)
    {
        std::vector<T> old;
        old.reserve(table.size() * 2);
        for (size_t step = size_t(1) << 20; old.size() < old.capacity(); throttle_.check())
            old.resize(std::min(old.capacity(), old.size() + step));
        old.swap(table);
        return old;
    }

    void growShort()
    {
        const std::vector<uint64_t> old = doubled(short_);
        const size_t mask = short_.size() - 1;
        for (uint64_t head : old) {
            // Millions of matches take a while to move: the window keeps its turns.
            throttle_.tick();
            if (head == 0)
                continue;
            size_t i = shortHash(head) & mask;
            while (short_[i] != 0)
                i = (i + 1) & mask;
            short_[i] = head;
        }
    }

    void growLong()
    {
        const std::vector<Slot> old = doubled(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot &s : old) {
            throttle_.tick();
            if (s.id == 0)
                continue;
            size_t i = hashOf(word(s.id - 1)) & mask;
            while (slots_[i].id != 0)
                i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    std::vector<uint64_t> short_; // words of up to 8 bytes, as those bytes; 0: empty
    size_t shortCount_ = 0;
    std::vector<Slot> slots_;     // longer words
    size_t longCount_ = 0;
    std::string arena_;
    std::vector<uint64_t> ends_;
    Waiting queue_[kQueue];
    size_t queued_ = 0;
    YieldThrottle &throttle_;
};

// Where the blanks and control characters after a word lead: to the line's end
// (or the content's), to another word, or beyond the bytes at hand.
enum class Ahead { LineEnd, Word, Unknown };

// A word longer than this many bytes is kept only in outline while it is read.
constexpr size_t kTokenKeep = 4096;
constexpr size_t kChunk = size_t(1) << 20;
size_t chunkSize = kChunk;

// A short list gets a buffer of about its own size, rather than a whole
// piece's; one that grows while it is read is still read a fair piece at a time.
size_t bufferSize(uint64_t expected)
{
    constexpr uint64_t kSmallest = uint64_t(64) << 10;
    if (expected >= chunkSize)
        return chunkSize;
    return static_cast<size_t>(std::min<uint64_t>(chunkSize, std::max(expected, kSmallest) + 64));
}

class Scanner
{
public:
    // The matcher is copied: it keeps scratch space, and each thread needs its own.
    // Where the bytes start: at the content's start, where a byte-order mark
    // may stand; at a line start further on; or after a word of a line.
    enum class From { ContentStart, LineStart, MidLine };
    // `expected`: how many bytes are known to come, so that a short list gets
    // a buffer of its own size rather than a whole piece's.
    Scanner(const PatternMatcher &matcher, YieldThrottle &throttle, Encoding enc, From from = From::ContentStart,
            uint64_t expected = UINT64_MAX)
        : matcher_(matcher), throttle_(throttle), utf8_(enc == Encoding::Utf8), enc_(enc),
          length_(matcher.length()), asciiBits_(matcher.asciiLiteralBits()), found_(throttle),
          realSeen_(from == From::MidLine), atStart_(from == From::ContentStart), pendB_(throttle),
          cap_(bufferSize(expected)),
          buf_(new unsigned char[cap_ + 64])
    {
        if (!matcher.canMatch() || length_ > sizeof lenMask_)
            return;
        const Text &pattern = matcher.pattern();
        const auto any = static_cast<size_t>(std::count(pattern.begin(), pattern.end(), U'?'));
        const bool ascii = std::all_of(pattern.begin(), pattern.end(), [](char32_t c) { return c < 128; });
        size_t distinct = 0;
        for (char32_t c : pattern) {
            letterSum_ += static_cast<uint32_t>(c | 0x20);
            const auto folded = static_cast<unsigned char>(c | 0x20);
            if (c == U'?' || c >= 128 || std::find(letters_, letters_ + letterCount_, folded) != letters_ + letterCount_)
                continue;
            ++distinct;
            if (letterCount_ < sizeof letters_)
                letters_[letterCount_++] = folded;
        }
        if (any == length_)
            quick_ = Quick::AnyWord;
        else if (!ascii)
            quick_ = Quick::NoAscii;
        else if (any == 0)
            quick_ = Quick::Sum;
        else if (distinct <= sizeof letters_)
            quick_ = Quick::Letters;
        std::memset(lenMask_, 0xFF, length_);
    }

    // Room for the next bytes of the content; commit() says how many were put there.
    unsigned char *space() { return buf_.get() + have_; }
    size_t room() const { return cap_ - have_; }
    // Scans what it can of the bytes at hand; with `final` the content ends after them.
    void commit(size_t n, bool final);
    // The same for bytes that are elsewhere.
    void push(const unsigned char *p, size_t n, bool final);

    MatchList matches() { return found_.take(); }
    // The words found so far, not yet taken out.
    MatchSet &found() { return found_; }
    bool ended() const { return ended_; }
    bool invalid() const { return invalid_; }

    size_t scanPiece(const unsigned char *b, size_t have, bool final);
    size_t scanBlocks(size_t end);
    size_t scanBlocksPortable(size_t end);
#if QUORVELLA_AVX2_SCAN
    size_t scanBlocksAvx2(size_t end);
    size_t scanBlocks512(size_t end);
#endif

private:
    bool validatePortable(const unsigned char *q, size_t realLen, uint64_t high);
#if QUORVELLA_AVX2_SCAN
    bool validateAvx2(const unsigned char *q, size_t realLen, uint64_t high);
    bool validate512(const unsigned char *q, size_t realLen, uint64_t high);
#endif
    bool utf8Open() const;
    void candidate(size_t tokStart, size_t tokEnd);
    void candidateSlow(size_t tokStart, size_t tokEnd);
    void controlToken(size_t len, size_t tokStart, size_t tokEnd);
    void slowToken(std::string_view tok, size_t sepPos, bool longRun);
    bool keyIfMatch(std::string_view bytes, std::string &key);
    void insertIfMatch(std::string_view bytes);
    Ahead aheadFrom(size_t i);
    Ahead aheadOfSeparator(size_t sepPos);
    bool realSeenBefore(size_t i);
    void resolvePending(Ahead a);
    void startToken(size_t from, size_t to);
    void appendToken(const unsigned char *q, size_t n);
    void outlineToken();
    void finishToken(size_t tokEnd);
    size_t counted(std::string_view bytes) const;

    const PatternMatcher matcher_;
    YieldThrottle &throttle_;
    const bool utf8_;
    const Encoding enc_;
    const size_t length_;
    const uint32_t asciiBits_;
    // Words of printable ASCII no longer than 16 bytes are judged 16 bytes at
    // a time: for a pattern of only "?" each is a match; for one without "?"
    // its letters, each with bit 5 set, must add up to the pattern's; for
    // others each of the pattern's letters must be there (with bit 5 set on
    // both sides). No such word matches a pattern with a character beyond ASCII.
    enum class Quick : uint8_t { Off, AnyWord, Sum, Letters, NoAscii };
    Quick quick_ = Quick::Off;
    uint32_t letterSum_ = 0;
    unsigned char letters_[8] = {};
    size_t letterCount_ = 0;
    alignas(16) unsigned char lenMask_[16] = {};
    MatchSet found_;
    Utf8Checker checker_;
    // The wide loops' UTF-8 state: the last 32 bytes checked (64 for
    // AVX-512), and where they leave a sequence open.
#if QUORVELLA_AVX2_SCAN
    const ScanBuild build_ = scanBuild;
    alignas(64) unsigned char simdPrev_[64] = {};
    alignas(64) unsigned char simdIncomplete_[64] = {};
    // Where the bytes checked so far end: after a whole character, after the
    // first byte of a two-byte character, or elsewhere.
    enum class Utf8Tail : uint8_t { Whole, TwoByteLead, Other };
    Utf8Tail simdTail_ = Utf8Tail::Whole;
#endif
    bool ended_ = false;
    bool invalid_ = false;

    // Carried from one piece of content to the next.
    bool realSeen_;     // a character above 32 since the last line end
    bool atStart_;      // nothing scanned yet: a byte-order mark may come
    bool inTok_ = false; // a word runs on from the previous piece; tok_ holds it
    bool tokDead_ = false;    // ... and is already too long to match
    bool tokLongRun_ = false; // ... and only its part before a long run of control characters is kept
    std::string tok_;
    // Words whose fate waits for what follows a run of blanks at the end of the bytes at hand:
    // pendA_ stands if the line ends first, pendB_ if another word comes.
    std::string pendA_;
    bool hasPendA_ = false;
    MatchSet pendB_; // each word once: a line may hold any number of them


    // The bytes at hand.
    size_t cap_;
    std::unique_ptr<unsigned char[]> buf_;
    size_t have_ = 0;
    const unsigned char *p_ = nullptr;
    size_t avail_ = 0;  // bytes at p_
    bool final_ = false;
    size_t end_ = 0;    // where scanning stops: avail_, or the first NUL
    // Look-behind and look-ahead answers already found in this piece.
    size_t backPos_ = 0;
    bool backVal_ = false;
    size_t aheadFrom_ = 1, aheadTo_ = 0;
    Ahead aheadRes_ = Ahead::Unknown;
    std::string key_;
    Text word_;
};

void Scanner::push(const unsigned char *p, size_t n, bool final)
{
    do {
        const size_t k = std::min(n, room());
        std::memcpy(space(), p, k);
        p += k;
        n -= k;
        commit(k, final && n == 0);
    } while (n > 0 && !ended_ && !invalid_);
}

void Scanner::commit(size_t n, bool final)
{
    have_ += n;
    if (ended_ || invalid_)
        return;
    unsigned char *b = buf_.get();
    if (atStart_) {
        if (utf8_ && have_ < kUtf8Bom.size() && !final)
            return;
        atStart_ = false;
        const size_t skip = bomLength(std::string_view(reinterpret_cast<const char *>(b), have_), enc_);
        std::memmove(b, b + skip, have_ - skip);
        have_ -= skip;
    }
    if (!final && have_ < 64)
        return;
    const size_t used = scanPiece(b, have_, final);
    if (invalid_)
        return;
    if (ended_ || final) {
        have_ = 0;
        return;
    }
    std::memmove(b, b + used, have_ - used);
    have_ -= used;
}

size_t Scanner::scanPiece(const unsigned char *b, size_t have, bool final)
{
    p_ = b;
    avail_ = have;
    final_ = final;
    end_ = have;
    backPos_ = 0;
    backVal_ = realSeen_;
    aheadFrom_ = 1;
    aheadTo_ = 0;
    if (hasPendA_ || !pendB_.empty())
        resolvePending(aheadFrom(0));
    // A piece is scanned in whole blocks; the rest waits for more bytes unless the content ends.
    const size_t whole = final ? have : have & ~size_t(63);
    const size_t used = scanBlocks(whole);
    if (invalid_)
        return used;
    if (ended_ || final) {
        if (inTok_)
            finishToken(end_);
        resolvePending(Ahead::LineEnd);
        if (utf8_ && utf8Open())
            invalid_ = true;
        return have;
    }
    realSeen_ = realSeenBefore(used);
    return used;
}

size_t Scanner::counted(std::string_view bytes) const
{
    size_t n = 0;
    for (unsigned char c : bytes)
        n += !isRemovedPunctuationByte(c) && !(utf8_ && isUtf8Continuation(c));
    return n;
}

// Whether a character above 32 stands between the last line end and position i.
bool Scanner::realSeenBefore(size_t i)
{
    const size_t from = i;
    bool seen = backVal_;
    for (; i > backPos_; --i) {
        const unsigned char c = p_[i - 1];
        if (c > 32) {
            seen = true;
            break;
        }
        if (isLineEnd(c)) {
            seen = false;
            break;
        }
    }
    if (i == backPos_)
        seen = backVal_;
    backPos_ = from;
    backVal_ = seen;
    return seen;
}

Ahead Scanner::aheadFrom(size_t i)
{
    if (i >= aheadFrom_ && i <= aheadTo_)
        return aheadRes_;
    const size_t from = i;
    Ahead res = Ahead::Unknown;
    for (; i < avail_; ++i) {
        const unsigned char c = p_[i];
        if (c == 0 || isLineEnd(c)) {
            res = Ahead::LineEnd;
            break;
        }
        if (c > 32) {
            res = Ahead::Word;
            break;
        }
    }
    if (res == Ahead::Unknown && (final_ || ended_))
        res = Ahead::LineEnd;
    aheadFrom_ = from;
    aheadTo_ = i;
    aheadRes_ = res;
    return res;
}

Ahead Scanner::aheadOfSeparator(size_t sepPos)
{
    if (sepPos >= end_)
        return (final_ || ended_) ? Ahead::LineEnd : Ahead::Unknown;
    if (isLineEnd(p_[sepPos]))
        return Ahead::LineEnd;
    return aheadFrom(sepPos + 1);
}

void Scanner::resolvePending(Ahead a)
{
    if (a == Ahead::Unknown)
        return;
    if (a == Ahead::LineEnd && hasPendA_)
        found_.insert(pendA_);
    const MatchList b = pendB_.take();
    if (a == Ahead::Word) {
        for (size_t i = 0; i < b.size(); ++i)
            found_.insert(b[i]);
    }
    hasPendA_ = false;
    pendA_.clear();
}

bool Scanner::keyIfMatch(std::string_view bytes, std::string &key)
{
    if (counted(bytes) != length_)
        return false;
    word_.clear();
    decodeAppend(bytes, enc_, word_);
    std::erase_if(word_, isRemovedPunctuation);
    for (char32_t &c : word_)
        c = lowerChar(c);
    if (!matcher_.matches(word_))
        return false;
    key.clear();
    for (char32_t c : word_)
        appendUtf8(c, key);
    return true;
}

void Scanner::insertIfMatch(std::string_view bytes)
{
    if (keyIfMatch(bytes, key_))
        found_.insert(key_);
}

inline void Scanner::candidate(size_t tokStart, size_t tokEnd)
{
#if defined(__SSE2__)
    if (quick_ != Quick::Off && tokEnd - tokStart == length_ && tokStart + 16 <= avail_) {
        const __m128i len = _mm_load_si128(reinterpret_cast<const __m128i *>(lenMask_));
        const __m128i w = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p_ + tokStart)), len);
        const __m128i punct = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(w, _mm_set1_epi8(2)), _mm_set1_epi8('.')),
                                           _mm_cmpeq_epi8(_mm_or_si128(w, _mm_set1_epi8(1)), _mm_set1_epi8(';')));
        const __m128i printable =
            _mm_andnot_si128(punct, _mm_and_si128(_mm_cmpgt_epi8(w, _mm_set1_epi8(32)), _mm_cmplt_epi8(w, _mm_set1_epi8(127))));
        const unsigned all = (1u << length_) - 1;
        if ((unsigned(_mm_movemask_epi8(printable)) & all) == all) {
            switch (quick_) {
            case Quick::NoAscii:
                return;
            case Quick::Letters: {
                const __m128i folded = _mm_or_si128(w, _mm_and_si128(len, _mm_set1_epi8(0x20)));
                for (size_t k = 0; k < letterCount_; ++k) {
                    const __m128i hit = _mm_cmpeq_epi8(folded, _mm_set1_epi8(static_cast<char>(letters_[k])));
                    if (!(unsigned(_mm_movemask_epi8(hit)) & all))
                        return;
                }
                break;
            }
            case Quick::Sum: {
                const __m128i folded = _mm_or_si128(w, _mm_and_si128(len, _mm_set1_epi8(0x20)));
                const __m128i sums = _mm_sad_epu8(folded, _mm_setzero_si128());
                if (unsigned(_mm_cvtsi128_si32(sums)) + unsigned(_mm_extract_epi16(sums, 4)) != letterSum_)
                    return;
                break;
            }
            case Quick::AnyWord: {
                const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(w, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(w, _mm_set1_epi8('Z' + 1)));
                alignas(16) char word[16];
                _mm_store_si128(reinterpret_cast<__m128i *>(word), _mm_add_epi8(w, _mm_and_si128(upper, _mm_set1_epi8(32))));
                found_.insertPadded(word, length_);
                return;
            }
            case Quick::Off:
                break;
            }
        }
    }
#endif
    candidateSlow(tokStart, tokEnd);
}

void Scanner::candidateSlow(size_t tokStart, size_t tokEnd)
{
    // Most words are plain ASCII: with no punctuation the word is the token itself.
    const unsigned char *t = p_ + tokStart;
    const size_t n = tokEnd - tokStart;
    bool plain = n == length_;
    uint32_t bits = 0;
    for (size_t i = 0; i < n; ++i) {
        plain &= t[i] > 32 && t[i] < 127 && !isRemovedPunctuationByte(t[i]);
        bits |= uint32_t(1) << (t[i] & 31);
    }
    if (plain) {
        if ((asciiBits_ & ~bits) == 0 && matcher_.matchesAscii(t, n)) {
            char word[kMaxPatternLength];
            for (size_t i = 0; i < n; ++i)
                word[i] = static_cast<char>(t[i] >= 'A' && t[i] <= 'Z' ? t[i] + 32 : t[i]);
            found_.insert(std::string_view(word, n));
        }
        return;
    }
    // Only two characters beyond ASCII lower to ASCII letters: U+0130 to "i"
    // and U+212A to "k". Their UTF-8 lead bytes stand in for those letters.
    if (utf8_) {
        for (size_t i = 0; i < n; ++i) {
            bits |= t[i] == 0xC4 ? uint32_t(1) << ('i' & 31) : 0;
            bits |= t[i] == 0xE2 ? uint32_t(1) << ('k' & 31) : 0;
        }
    }
    if ((asciiBits_ & ~bits) == 0)
        insertIfMatch(std::string_view(reinterpret_cast<const char *>(t), n));
}

void Scanner::controlToken(size_t len, size_t tokStart, size_t tokEnd)
{
    // Control characters at the end of a line's last word are trimmed off it;
    // elsewhere they are characters of the word.
    size_t k = 0;
    while (tokEnd - k > tokStart && p_[tokEnd - k - 1] < 32)
        ++k;
    if (len != length_ && len - k != length_)
        return;
    slowToken(std::string_view(reinterpret_cast<const char *>(p_ + tokStart), tokEnd - tokStart), tokEnd, false);
}

// A word that holds control characters or came in pieces. Its control
// characters at the end belong to it unless only blanks and control
// characters follow up to the line's end. `longRun`: that end run was too
// long to keep, so the word can only match without it.
void Scanner::slowToken(std::string_view tok, size_t sepPos, bool longRun)
{
    size_t k = 0;
    while (k < tok.size() && static_cast<unsigned char>(tok[tok.size() - 1 - k]) < 32)
        ++k;
    if (k == 0 && !longRun) {
        insertIfMatch(tok);
        return;
    }
    std::string keyA, keyB;
    const bool a = k < tok.size() && keyIfMatch(tok.substr(0, tok.size() - k), keyA);
    const bool b = !longRun && keyIfMatch(tok, keyB);
    if (!a && !b)
        return;
    switch (aheadOfSeparator(sepPos)) {
    case Ahead::LineEnd:
        if (a)
            found_.insert(keyA);
        break;
    case Ahead::Word:
        if (b)
            found_.insert(keyB);
        break;
    case Ahead::Unknown:
        if (a) {
            pendA_ = std::move(keyA);
            hasPendA_ = true;
        }
        if (b)
            pendB_.insert(keyB);
        break;
    }
}

void Scanner::startToken(size_t from, size_t to)
{
    inTok_ = true;
    tokDead_ = false;
    tokLongRun_ = false;
    tok_.clear();
    appendToken(p_ + from, to - from);
}

void Scanner::appendToken(const unsigned char *q, size_t n)
{
    if (tokDead_)
        return;
    if (tokLongRun_) {
        // Only more control characters keep the word short enough.
        for (size_t i = 0; i < n; ++i) {
            if (q[i] >= 32) {
                tokDead_ = true;
                tok_.clear();
                return;
            }
        }
        return;
    }
    // Removed punctuation counts for nothing, so a run of it is kept as one
    // mark: that still shields control characters before it from trimming,
    // and the outline below then only sees characters that count.
    for (size_t i = 0; i < n; ++i) {
        if (isRemovedPunctuationByte(q[i]) && !tok_.empty() && isRemovedPunctuationByte(static_cast<unsigned char>(tok_.back())))
            continue;
        tok_.push_back(static_cast<char>(q[i]));
        if (tok_.size() > kTokenKeep) {
            outlineToken();
            if (!tokDead_ && tokLongRun_)
                appendToken(q + i + 1, n - i - 1);
            return;
        }
    }
}

// The word in progress has grown past what is kept of it.
void Scanner::outlineToken()
{
    size_t k = 0;
    while (k < tok_.size() && static_cast<unsigned char>(tok_[tok_.size() - 1 - k]) < 32)
        ++k;
    const std::string_view core(tok_.data(), tok_.size() - k);
    if (counted(core) > kMaxPatternLength) {
        tokDead_ = true;
        tok_.clear();
        tok_.shrink_to_fit();
    } else {
        // What remains of the run is far past the longest pattern.
        tok_.resize(core.size());
        tokLongRun_ = true;
    }
}

void Scanner::finishToken(size_t tokEnd)
{
    appendToken(p_, tokEnd);
    inTok_ = false;
    if (!tokDead_)
        slowToken(tok_, tokEnd, tokLongRun_);
    tok_.clear();
}

bool Scanner::validatePortable(const unsigned char *q, size_t realLen, uint64_t high)
{
    if (!high && !checker_.midSequence())
        return true;
    const size_t from = checker_.midSequence() ? 0 : std::countr_zero(high);
    return checker_.feed(q + from, realLen - from);
}

#if QUORVELLA_AVX2_SCAN
// UTF-8 checked 32 bytes at a time with table look-ups on the high and low
// halves of each byte and of the byte before it, after Keiser and Lemire
// ("Validating UTF-8 in less than one instruction per byte", 2021): each
// table marks the malformed pairs a half can take part in, and a pair is
// malformed when all three agree. Third and fourth bytes of a sequence are
// checked against the lead two and three places back.
namespace utf8simd {

constexpr uint8_t kTooShort = 1 << 0, kTooLong = 1 << 1, kOverlong3 = 1 << 2, kTooLarge = 1 << 3,
                  kSurrogate = 1 << 4, kOverlong2 = 1 << 5, kTooLarge1000 = 1 << 6, kOverlong4 = 1 << 6,
                  kTwoConts = 1 << 7;
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

[[gnu::target("avx2")]] inline __m256i table(const uint8_t (&t)[16])
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
}

// Each byte's Nth predecessor, the last bytes of `prev` before the first.
template <int N>
[[gnu::target("avx2")]] inline __m256i prevBytes(__m256i input, __m256i prev)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(prev, input, 0x21), 16 - N);
}

// Which malformed pairs the high and low halves of a byte, and the high half
// of the byte after it, can take part in.
constexpr uint8_t byte1High[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
constexpr uint8_t byte1Low[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
    kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000};
constexpr uint8_t byte2High[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort, kTooShort, kTooShort, kTooShort};

// The error bits of 32 bytes following `prev`.
[[gnu::target("avx2")]] inline __m256i errors(__m256i input, __m256i prev)
{
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    const __m256i prev1 = prevBytes<1>(input, prev);
    const __m256i special =
        _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(table(byte1High), _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low4)),
                                          _mm256_shuffle_epi8(table(byte1Low), _mm256_and_si256(prev1, low4))),
                         _mm256_shuffle_epi8(table(byte2High), _mm256_and_si256(_mm256_srli_epi16(input, 4), low4)));
    const __m256i third = _mm256_subs_epu8(prevBytes<2>(input, prev), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(prevBytes<3>(input, prev), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i must23 = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    return _mm256_xor_si256(must23, special);
}

// One bit per byte of two 32-byte halves: the top bit of each.
[[gnu::target("avx2")]] inline uint64_t bits(__m256i lo, __m256i hi)
{
    return uint64_t(uint32_t(_mm256_movemask_epi8(lo))) | uint64_t(uint32_t(_mm256_movemask_epi8(hi))) << 32;
}

// The same for 64 bytes at a time.
[[gnu::target("arch=x86-64-v4")]] inline __m512i table512(const uint8_t (&t)[16])
{
    return lanes16(t);
}

template <int N>
[[gnu::target("arch=x86-64-v4")]] inline __m512i prevBytes512(__m512i input, __m512i prev)
{
    // Each 16-byte lane beside the one before it (the last of `prev` before the first).
    const __m512i joined = _mm512_permutex2var_epi64(input, _mm512_set_epi64(5, 4, 3, 2, 1, 0, 15, 14), prev);
    return _mm512_alignr_epi8(input, joined, 16 - N);
}

[[gnu::target("arch=x86-64-v4")]] inline __m512i errors512(__m512i input, __m512i prev)
{
    const __m512i low4 = _mm512_set1_epi8(0x0F);
    const __m512i prev1 = prevBytes512<1>(input, prev);
    const __m512i special = _mm512_and_si512(
        _mm512_and_si512(_mm512_shuffle_epi8(table512(byte1High), _mm512_and_si512(_mm512_srli_epi16(prev1, 4), low4)),
                         _mm512_shuffle_epi8(table512(byte1Low), _mm512_and_si512(prev1, low4))),
        _mm512_shuffle_epi8(table512(byte2High), _mm512_and_si512(_mm512_srli_epi16(input, 4), low4)));
    const __m512i third = _mm512_subs_epu8(prevBytes512<2>(input, prev), _mm512_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m512i fourth = _mm512_subs_epu8(prevBytes512<3>(input, prev), _mm512_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m512i must23 = _mm512_and_si512(_mm512_or_si512(third, fourth), _mm512_set1_epi8(static_cast<char>(0x80)));
    return _mm512_xor_si512(must23, special);
}

[[gnu::target("arch=x86-64-v4")]] inline __m512i incomplete512(__m512i input)
{
    alignas(64) static constexpr uint8_t limit[64] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0 - 1, 0xE0 - 1, 0xC0 - 1};
    return _mm512_subs_epu8(input, _mm512_load_si512(limit));
}

// Non-zero where the last bytes of `input` start a sequence that needs more.
[[gnu::target("avx2")]] inline __m256i incomplete(__m256i input)
{
    const __m256i limit = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                           static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
    return _mm256_subs_epu8(input, limit);
}

} // namespace utf8simd

[[gnu::target("avx2")]] bool Scanner::validateAvx2(const unsigned char *q, size_t realLen, uint64_t high)
{
    const __m256i pending = _mm256_load_si256(reinterpret_cast<const __m256i *>(simdIncomplete_));
    if (!high) {
        // ASCII only: fine unless a sequence before it was left open.
        if (!_mm256_testz_si256(pending, pending))
            return false;
        _mm256_store_si256(reinterpret_cast<__m256i *>(simdPrev_), _mm256_setzero_si256());
        simdTail_ = Utf8Tail::Whole;
        return true;
    }
    if (realLen == 64 && simdTail_ != Utf8Tail::Other) {
        // Most text beyond ASCII in Latin scripts is two-byte characters:
        // well formed when each lead C2 to DF is followed by one continuation
        // byte and each continuation byte follows such a lead.
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 32));
        // As signed bytes: continuations are -128 to -65, two-byte leads -62 to -33.
        const __m256i contEnd = _mm256_set1_epi8(-64), leadStart = _mm256_set1_epi8(-63), leadEnd = _mm256_set1_epi8(-32);
        const uint64_t cont = utf8simd::bits(_mm256_cmpgt_epi8(contEnd, a), _mm256_cmpgt_epi8(contEnd, b));
        const uint64_t lead = utf8simd::bits(_mm256_and_si256(_mm256_cmpgt_epi8(a, leadStart), _mm256_cmpgt_epi8(leadEnd, a)),
                                   _mm256_and_si256(_mm256_cmpgt_epi8(b, leadStart), _mm256_cmpgt_epi8(leadEnd, b)));
        const uint64_t carry = simdTail_ == Utf8Tail::TwoByteLead;
        if (high == (cont | lead) && cont == ((lead << 1) | carry)) {
            // The wide check's state, for blocks that need it.
            _mm256_store_si256(reinterpret_cast<__m256i *>(simdPrev_), b);
            _mm256_store_si256(reinterpret_cast<__m256i *>(simdIncomplete_), utf8simd::incomplete(b));
            simdTail_ = lead >> 63 ? Utf8Tail::TwoByteLead : Utf8Tail::Whole;
            return true;
        }
    }
    alignas(32) unsigned char cut[64];
    if (realLen < 64) {
        // The content ends inside the block: what follows is not part of it.
        std::memset(cut, 0, sizeof cut);
        std::memcpy(cut, q, realLen);
        q = cut;
    }
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 32));
    const __m256i prev = _mm256_load_si256(reinterpret_cast<const __m256i *>(simdPrev_));
    const __m256i err = _mm256_or_si256(utf8simd::errors(a, prev), utf8simd::errors(b, a));
    _mm256_store_si256(reinterpret_cast<__m256i *>(simdPrev_), b);
    const __m256i open = utf8simd::incomplete(b);
    _mm256_store_si256(reinterpret_cast<__m256i *>(simdIncomplete_), open);
    simdTail_ = _mm256_testz_si256(open, open) ? Utf8Tail::Whole : Utf8Tail::Other;
    return _mm256_testz_si256(err, err);
}
#endif

#if QUORVELLA_AVX2_SCAN
[[gnu::target("arch=x86-64-v4")]] bool Scanner::validate512(const unsigned char *q, size_t realLen, uint64_t high)
{
    const __m512i pending = _mm512_load_si512(simdIncomplete_);
    if (!high) {
        // ASCII only: fine unless a sequence before it was left open.
        if (_mm512_test_epi8_mask(pending, pending))
            return false;
        _mm512_store_si512(simdPrev_, _mm512_setzero_si512());
        simdTail_ = Utf8Tail::Whole;
        return true;
    }
    if (realLen == 64 && simdTail_ != Utf8Tail::Other) {
        // Two-byte characters only, as in validateAvx2.
        const __m512i v = _mm512_loadu_si512(q);
        const uint64_t cont = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(-64));
        const uint64_t lead = _mm512_cmpgt_epi8_mask(v, _mm512_set1_epi8(-63)) & _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(-32));
        const uint64_t carry = simdTail_ == Utf8Tail::TwoByteLead;
        if (high == (cont | lead) && cont == ((lead << 1) | carry)) {
            _mm512_store_si512(simdPrev_, v);
            _mm512_store_si512(simdIncomplete_, utf8simd::incomplete512(v));
            simdTail_ = lead >> 63 ? Utf8Tail::TwoByteLead : Utf8Tail::Whole;
            return true;
        }
    }
    // The content may end inside the block: what follows is not part of it.
    const __m512i v = _mm512_maskz_loadu_epi8(realLen >= 64 ? ~uint64_t(0) : (uint64_t(1) << realLen) - 1, q);
    const __m512i err = utf8simd::errors512(v, _mm512_load_si512(simdPrev_));
    _mm512_store_si512(simdPrev_, v);
    const __m512i open = utf8simd::incomplete512(v);
    _mm512_store_si512(simdIncomplete_, open);
    simdTail_ = _mm512_test_epi8_mask(open, open) ? Utf8Tail::Other : Utf8Tail::Whole;
    return _mm512_test_epi8_mask(err, err) == 0;
}
#endif

bool Scanner::utf8Open() const
{
#if QUORVELLA_AVX2_SCAN
    if (build_ != ScanBuild::Portable)
        return std::any_of(std::begin(simdIncomplete_), std::end(simdIncomplete_), [](unsigned char c) { return c != 0; });
#endif
    return checker_.midSequence();
}

#define SCAN_NAME scanBlocksPortable
#define SCAN_TARGET
#define SCAN_CLASSIFY classify
#define SCAN_VALIDATE validatePortable
#define SCAN_PEXT 0
#define SCAN_LINE_ENDS 0
#include "scan_blocks.inc"

#if QUORVELLA_AVX2_SCAN
#define SCAN_NAME scanBlocksAvx2
#define SCAN_TARGET [[gnu::target("arch=x86-64-v3")]]
#define SCAN_CLASSIFY classifyAvx2
#define SCAN_VALIDATE validateAvx2
#define SCAN_PEXT 1
#define SCAN_LINE_ENDS 1
#include "scan_blocks.inc"

#define SCAN_NAME scanBlocks512
#define SCAN_TARGET [[gnu::target("arch=x86-64-v4")]]
#define SCAN_CLASSIFY classify512
#define SCAN_VALIDATE validate512
#define SCAN_PEXT 1
#define SCAN_LINE_ENDS 1
#include "scan_blocks.inc"
#endif

size_t Scanner::scanBlocks(size_t end)
{
#if QUORVELLA_AVX2_SCAN
    if (build_ == ScanBuild::Avx512)
        return scanBlocks512(end);
    if (build_ == ScanBuild::Avx2)
        return scanBlocksAvx2(end);
#endif
    return scanBlocksPortable(end);
}

} // namespace

ScanBuild setScanBuild(ScanBuild build)
{
    const ScanBuild was = scanBuild;
    const std::vector<ScanBuild> runs = scanBuilds();
    scanBuild = ScanBuild::Portable;
    for (ScanBuild b : runs) {
        if (b <= build)
            scanBuild = b;
    }
    return was;
}

std::vector<ScanBuild> scanBuilds()
{
    std::vector<ScanBuild> out{ScanBuild::Portable};
    if (bestScanBuild() >= ScanBuild::Avx2)
        out.push_back(ScanBuild::Avx2);
    if (bestScanBuild() >= ScanBuild::Avx512)
        out.push_back(ScanBuild::Avx512);
    return out;
}

size_t setChunkSize(size_t bytes)
{
    const size_t was = chunkSize;
    chunkSize = std::max<size_t>(bytes, 64);
    return was;
}

MatchList findMatchesIn(std::string_view content, const PatternMatcher &matcher, YieldThrottle &throttle)
{
    if (!matcher.canMatch())
        return {};
    for (Encoding enc : {Encoding::Utf8, Encoding::Cp1252}) {
        Scanner scanner(matcher, throttle, enc, Scanner::From::ContentStart, content.size());
        scanner.push(reinterpret_cast<const unsigned char *>(content.data()), content.size(), true);
        if (!scanner.invalid())
            return scanner.matches();
    }
    return {};
}

namespace {

struct Part
{
    MatchList out;
    // Instead of `out`, when asked for: the scanner, its words not yet taken.
    std::unique_ptr<Scanner> scanner;
    bool ended = false;   // a NUL byte ended the content
    bool invalid = false; // not UTF-8 after all
};

// Joins the words of a file's second half to those of its first, in file
// order. Words of the second half already found in the first are left out
// while that pays: when most words repeat, as they do for patterns that
// match many, the sort then has half the work. When most are new, the rest
// are joined as they are; the sort drops any repeats itself.
MatchList joinHalves(MatchSet &first, MatchList &&second)
{
    constexpr size_t kTrial = 4096;
    const size_t before = first.count();
    size_t i = 0;
    for (; i < second.size(); ++i) {
        if (i == kTrial && (first.count() - before) * 2 > kTrial)
            break;
        first.insert(second[i]);
    }
    MatchList out = first.take();
    if (i < second.size())
        out.append(second, i);
    return out;
}

// Scans bytes [from, to) of a regular file through the scanner's own buffer.
// `from` is the content's start, a line start, or just after a word and a space.
Part scanRange(const WordListFile &file, const PatternMatcher &matcher, YieldThrottle &throttle, Encoding enc,
               uint64_t from, uint64_t to, bool midLine, const std::atomic<bool> *stop, bool keepScanner = false)
{
    Part part;
    // Only the content's start may hold a byte-order mark; further on those bytes are a character.
    const uint64_t size = file.size();
    auto owned = std::make_unique<Scanner>(
        matcher, throttle, enc, from == 0 ? Scanner::From::ContentStart : midLine ? Scanner::From::MidLine : Scanner::From::LineStart,
        std::min(to, size) - std::min(from, size));
    Scanner &scanner = *owned;
    auto finish = [&] {
        part.invalid = scanner.invalid();
        part.ended = scanner.ended();
        if (keepScanner)
            part.scanner = std::move(owned);
        else
            part.out = scanner.matches();
        return std::move(part);
    };
    uint64_t offset = from;
    for (;;) {
        if (stop && stop->load(std::memory_order_relaxed))
            return part; // the content ended before this range
        const size_t want = static_cast<size_t>(std::min<uint64_t>(scanner.room(), to - offset));
        const size_t r = want ? file.readAt(scanner.space(), want, offset) : 0;
        offset += r;
        const bool final = r == 0 || offset >= to;
        scanner.commit(r, final);
        if (scanner.invalid() || scanner.ended() || final)
            return finish();
    }
}

// Below this size a second thread costs more than it saves.
constexpr uint64_t kSplitMinimum = uint64_t(4) << 20;

struct Split
{
    uint64_t at = 0; // 0: no split
    bool midLine = false;
};

// Where the second half of the file starts: from the middle on, just after the
// first line end, or after the first space that follows a word's last character.
Split splitPoint(const WordListFile &file, uint64_t size)
{
    if (size < kSplitMinimum)
        return {};
    unsigned char window[1 << 16];
    const uint64_t mid = size / 2;
    const size_t r = file.readAt(window, sizeof window, mid);
    for (size_t i = 1; i < r; ++i) {
        if (isLineEnd(window[i]))
            return {mid + i + 1, false};
        if (window[i] == ' ' && window[i - 1] > 32)
            return {mid + i + 1, true};
    }
    return {};
}

MatchList scanRegular(const WordListFile &file, const PatternMatcher &matcher, YieldThrottle &throttle)
{
    const Split split = splitPoint(file, file.size());
    for (Encoding enc : {Encoding::Utf8, Encoding::Cp1252}) {
        if (split.at == 0) {
            Part whole = scanRange(file, matcher, throttle, enc, 0, UINT64_MAX, false, nullptr);
            if (!whole.invalid)
                return std::move(whole.out);
            continue;
        }
        // Both halves at once, the second on a thread of its own. A NUL in
        // the first half ends the content, so the second half then stops early.
        std::atomic<bool> firstEnded{false};
        auto second = runAside([&file, &matcher, enc, split, &firstEnded] {
            YieldThrottle silent({});
            return scanRange(file, matcher, silent, enc, split.at, UINT64_MAX, split.midLine, &firstEnded);
        });
        Part first;
        try {
            first = scanRange(file, matcher, throttle, enc, 0, split.at, false, nullptr, true);
        } catch (...) {
            firstEnded = true;
            second.wait();
            throw;
        }
        if (first.ended || first.invalid) {
            // The second half is not needed: past a NUL it is not content, and
            // 8-bit text is read again from the start. What it met, a read
            // error included, does not count.
            firstEnded = true;
            second.wait();
            if (first.ended)
                return first.scanner->matches();
            continue;
        }
        Part rest = second.get();
        if (rest.invalid)
            continue;
        return joinHalves(first.scanner->found(), std::move(rest.out));
    }
    return {};
}

constexpr size_t kStreamChunk = size_t(64) << 10;
constexpr int kStreamWaitMs = 10;

// Reads a stream piece by piece as its bytes come, handing control to the
// window while it waits; `take` gets each piece (empty and final at the end)
// and returns false when it needs no more. Closing the window ends the wait.
template <typename Take>
void readStream(WordListFile &file, YieldThrottle &throttle, Take take)
{
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kStreamChunk]);
    for (;;) {
        const ptrdiff_t r = file.readSome(buf.get(), kStreamChunk);
        if (r < 0) {
            file.waitReadable(kStreamWaitMs);
            throttle.yieldNow();
        } else {
            if (!take(buf.get(), static_cast<size_t>(r), r == 0) || r == 0)
                return;
            throttle.check();
        }
        if (throttle.stopRequested())
            throw SearchCancelled();
    }
}

MatchList scanStream(WordListFile &file, const PatternMatcher &matcher, YieldThrottle &throttle)
{
    // A stream cannot be read twice: both readings of its bytes run side by side.
    Scanner utf8(matcher, throttle, Encoding::Utf8), western(matcher, throttle, Encoding::Cp1252);
    readStream(file, throttle, [&](const unsigned char *p, size_t n, bool final) {
        // A NUL ends the content as soon as it comes, whether or not the writer goes on.
        if (const void *nul = std::memchr(p, 0, n)) {
            n = static_cast<size_t>(static_cast<const unsigned char *>(nul) - p);
            final = true;
        }
        if (!utf8.invalid())
            utf8.push(p, n, final);
        western.push(p, n, final);
        return !final && !(utf8.invalid() ? western.ended() : utf8.ended());
    });
    return utf8.invalid() ? western.matches() : utf8.matches();
}

// Reads the whole content and looks at nothing but where it ends, so that a
// search for a word no list can hold still meets the file's read errors.
void readThrough(WordListFile &file, YieldThrottle &throttle)
{
    if (!file.isRegular()) {
        readStream(file, throttle, [](const unsigned char *p, size_t n, bool) { return !std::memchr(p, 0, n); });
        return;
    }
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kChunk]);
    for (uint64_t offset = 0;;) {
        const size_t r = file.readAt(buf.get(), kChunk, offset);
        if (r == 0 || std::memchr(buf.get(), 0, r))
            return;
        offset += r;
        throttle.check();
    }
}

} // namespace

MatchList findMatches(WordListFile &file, const PatternMatcher &matcher, YieldThrottle &throttle)
{
    if (!file.isRegular()) {
        if (!matcher.canMatch()) {
            readThrough(file, throttle);
            return {};
        }
        return scanStream(file, matcher, throttle);
    }
    // A read from a slow disk can take long: files are read on other threads
    // while this one goes on yielding to the window.
    auto work = runAside([&file, &matcher] {
        YieldThrottle silent({});
        if (!matcher.canMatch()) {
            readThrough(file, silent);
            return MatchList();
        }
        return scanRegular(file, matcher, silent);
    });
    while (work.wait_for(YieldThrottle::kInterval) != std::future_status::ready)
        throttle.yieldNow();
    return work.get();
}

} // namespace quorvella
