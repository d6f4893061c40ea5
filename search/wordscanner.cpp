// The word state machine: pieces of a list's bytes go in, the words that match the pattern come out.
#include "wordscanner.h"

#include "processor.h"
#include "wordlist.h"
#include "wordrules.h"

#include <algorithm>
#include <cstring>

namespace quorvella {

namespace {

// A word longer than this many bytes is kept only in outline while it is read.
constexpr size_t kTokenKeep = 4096;

// A short list gets a buffer of about its own size, rather than a whole
// piece's; one that grows while it is read is still read a fair piece at a time.
size_t bufferSize(uint64_t expected, size_t pieceSize)
{
    constexpr uint64_t kSmallest = uint64_t(64) << 10;
    pieceSize = std::max<size_t>(pieceSize, 64);
    if (expected >= pieceSize)
        return pieceSize;
    return static_cast<size_t>(std::min<uint64_t>(pieceSize, std::max(expected, kSmallest) + 64));
}

std::variant<PortableUtf8Check, Avx2Utf8Check, Avx512Utf8Check> utf8CheckFor(ScanBuild build)
{
    switch (build) {
    case ScanBuild::Avx512:
        return Avx512Utf8Check();
    case ScanBuild::Avx2:
        return Avx2Utf8Check();
    case ScanBuild::Portable:
        break;
    }
    return PortableUtf8Check();
}

} // namespace

Scanner::Scanner(const WordTest &test, YieldThrottle &throttle, Encoding enc, const ScanOptions &options, From from,
                 uint64_t expected)
    : test_(test), throttle_(throttle), utf8_(enc == Encoding::Utf8), enc_(enc), length_(test.maxLength()),
      lengthSpan_(test.maxLength() - std::min(test.minLength(), test.maxLength())),
      oneLength_(test.kind() == WordTest::Kind::Anagram), oneOutside_(test.blanks() == 1), asciiBits_(test.matcher().asciiLiteralBits()),
      build_(runnableBuild(options.build)), gatherBits_(options.gatherBits), quick_(test.matcher()),
      letters_(test.letters()), found_(throttle), utf8Check_(utf8CheckFor(build_)), realSeen_(from == From::MidLine),
      atStart_(from == From::ContentStart), pendB_(throttle), cap_(bufferSize(expected, options.pieceSize)),
      buf_(new unsigned char[cap_ + 64])
{
}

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

size_t Scanner::scanBlocks(size_t end)
{
#if QUORVELLA_WIDE_BUILDS
    if (build_ == ScanBuild::Avx512)
        return scanBlocksWith<Avx512Build>(end);
    if (build_ == ScanBuild::Avx2)
        return scanBlocksWith<Avx2Build>(end);
#endif
    return scanBlocksWith<PortableBuild>(end);
}

bool Scanner::utf8Open() const
{
    return std::visit([](const auto &check) { return check.open(); }, utf8Check_);
}

size_t Scanner::counted(std::string_view bytes) const
{
    size_t n = 0;
    for (unsigned char c : bytes)
        n += !isRemovedPunctuation(c) && !(utf8_ && isUtf8Continuation(c));
    return n;
}

// Whether a character above 32 stands between the last line end and position i.
bool Scanner::realSeenBefore(size_t i)
{
    const size_t from = i;
    bool seen = backVal_;
    for (; i > backPos_; --i) {
        const unsigned char c = p_[i - 1];
        if (!isTrimmed(c)) {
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
        if (endsContent(c) || isLineEnd(c)) {
            res = Ahead::LineEnd;
            break;
        }
        if (!isTrimmed(c)) {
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
    const WordBuffer b = pendB_.take();
    if (a == Ahead::Word) {
        for (size_t i = 0; i < b.size(); ++i)
            found_.insert(b[i]);
    }
    hasPendA_ = false;
    pendA_.clear();
}

bool Scanner::keyIfMatch(std::string_view bytes, std::string &key)
{
    if (oneLength_) {
        // Decoded, lowered and tried a character at a time: most words are given
        // up at one of their first, which matters for long words beyond ASCII.
        PatternMatcher::Tally tally(test_.matcher());
        bool control = false;
        key.clear();
        const bool placed = decodeEach(bytes, enc_, [&](char32_t c) {
            if (isRemovedPunctuation(c))
                return true;
            c = lowerChar(c);
            if (c < 32) {
                control = true;
                return false;
            }
            appendUtf8(c, key);
            return tally.place(c);
        });
        if (!control)
            return placed && tally.complete();
        // A control character never stands for "?": the whole word goes through the scan.
    }
    if (length_ - counted(bytes) > lengthSpan_)
        return false;
    word_.clear();
    decodeAppend(bytes, enc_, word_);
    std::erase_if(word_, isRemovedPunctuation);
    for (char32_t &c : word_)
        c = lowerChar(c);
    if (!test_.accepts(word_))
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

void Scanner::candidateSlow(size_t tokStart, size_t tokEnd)
{
    // Most words are plain ASCII: with no punctuation the word is the token itself.
    const unsigned char *t = p_ + tokStart;
    const size_t n = tokEnd - tokStart;
    // Longer than the pattern in bytes, and no ASCII letter to look for: only
    // the full test can tell.
    if (oneLength_ && n != length_ && asciiBits_ == 0) {
        insertIfMatch(std::string_view(reinterpret_cast<const char *>(t), n));
        return;
    }
    bool plain = length_ - n <= lengthSpan_;
    uint32_t bits = 0;
    for (size_t i = 0; i < n; ++i) {
        plain &= isPlainWordByte(t[i]);
        bits |= uint32_t(1) << (t[i] & 31);
    }
    if (plain) {
        if ((asciiBits_ & ~bits) == 0 && test_.acceptsAscii(t, n)) {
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
    while (tokEnd - k > tokStart && isControl(p_[tokEnd - k - 1]))
        ++k;
    if (length_ - len > lengthSpan_ && length_ - (len - k) > lengthSpan_)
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
    while (k < tok.size() && isControl(static_cast<unsigned char>(tok[tok.size() - 1 - k])))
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
            if (!isControl(q[i])) {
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
        if (isRemovedPunctuation(q[i]) && !tok_.empty()
            && isRemovedPunctuation(static_cast<unsigned char>(tok_.back())))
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
    while (k < tok_.size() && isControl(static_cast<unsigned char>(tok_[tok_.size() - 1 - k])))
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

} // namespace quorvella
