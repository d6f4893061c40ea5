// The word state machine: pieces of a list's bytes go in, the words that pass the word test come out.
#include "wordscanner.h"

#include "processor.h"
#include "wordlist.h"
#include "wordrules.h"

#include <algorithm>
#include <cstring>

namespace quorvella {

namespace {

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
    : throttle_(throttle), utf8_(enc == Encoding::Utf8), enc_(enc), build_(runnableBuild(options.build)),
      gatherBits_(options.gatherBits), found_(throttle), judge_(test, enc, found_), utf8Check_(utf8CheckFor(build_)),
      atStart_(from == From::ContentStart), view_(from == From::MidLine), carry_(utf8_, throttle),
      cap_(bufferSize(expected, options.pieceSize)), buf_(new unsigned char[cap_ + 64])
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
    } while (n > 0 && !ended() && !invalid_);
}

void Scanner::commit(size_t n, bool final)
{
    have_ += n;
    if (ended() || invalid_)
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
    if (ended() || final) {
        have_ = 0;
        return;
    }
    std::memmove(b, b + used, have_ - used);
    have_ -= used;
}

size_t Scanner::scanPiece(const unsigned char *b, size_t have, bool final)
{
    view_.start(b, have, final);
    if (carry_.waiting())
        carry_.resolve(view_.aheadFrom(0), found_);
    // A piece is scanned in whole blocks; the rest waits for more bytes unless the content ends.
    const size_t whole = final ? have : have & ~size_t(63);
    const size_t used = scanBlocks(whole);
    if (invalid_)
        return used;
    if (view_.ended() || final) {
        if (carry_.running())
            finishToken(view_.end());
        carry_.resolve(Ahead::LineEnd, found_);
        if (utf8_ && utf8Open())
            invalid_ = true;
        return have;
    }
    view_.carryOn(used);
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

void Scanner::controlToken(size_t len, size_t tokStart, size_t tokEnd)
{
    // Control characters at the end of a line's last word are trimmed off it;
    // elsewhere they are characters of the word.
    const unsigned char *p = view_.bytes();
    size_t k = 0;
    while (tokEnd - k > tokStart && isControl(p[tokEnd - k - 1]))
        ++k;
    const size_t length = judge_.length(), span = judge_.lengthSpan();
    if (length - len > span && length - (len - k) > span)
        return;
    slowToken(std::string_view(reinterpret_cast<const char *>(p + tokStart), tokEnd - tokStart), tokEnd, false);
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
        judge_.insertIfMatch(tok);
        return;
    }
    std::string keyA, keyB;
    const bool a = k < tok.size() && judge_.keyIfMatch(tok.substr(0, tok.size() - k), keyA);
    const bool b = !longRun && judge_.keyIfMatch(tok, keyB);
    if (!a && !b)
        return;
    switch (view_.aheadOfSeparator(sepPos)) {
    case Ahead::LineEnd:
        if (a)
            found_.insert(keyA);
        break;
    case Ahead::Word:
        if (b)
            found_.insert(keyB);
        break;
    case Ahead::Unknown:
        if (a)
            carry_.waitForLineEnd(std::move(keyA));
        if (b)
            carry_.waitForWord(keyB);
        break;
    }
}

void Scanner::finishToken(size_t tokEnd)
{
    carry_.append(view_.bytes(), tokEnd);
    if (carry_.finish())
        slowToken(carry_.word(), tokEnd, carry_.longRun());
    carry_.clear();
}

} // namespace quorvella
