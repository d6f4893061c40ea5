// The word state machine: pieces of a list's bytes go in, the words that pass the word test come out.
#pragma once

#include "matchset.h"
#include "pieceview.h"
#include "scanoptions.h"
#include "text.h"
#include "throttle.h"
#include "utf8blocks.h"
#include "wordcarry.h"
#include "wordjudge.h"
#include "wordtest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace quorvella {

template <typename Build> class BlockLoop;

// Reads one encoding's words from bytes that come a piece at a time, through a
// buffer of its own. Each piece is classified in 64-byte blocks by the block
// loop of the chosen build (blockloop.h); only a word whose length lies in
// the word test's range is looked at further (wordjudge.h), and the words the
// test keeps go to the receiver of results, the set of matches, each once.
// What a piece leaves open (a word, a run of blanks whose line may end or go
// on) is carried to the next (wordcarry.h).
class Scanner
{
public:
    // Where the bytes start: at the content's start, where a byte-order mark
    // may stand; at a line start further on; or after a word of a line.
    enum class From { ContentStart, LineStart, MidLine };
    // The test is copied: it keeps scratch space, and each thread needs its
    // own. `expected`: how many bytes are known to come, so that a short list
    // gets a buffer of its own size rather than a whole piece's.
    Scanner(const WordTest &test, YieldThrottle &throttle, Encoding enc, const ScanOptions &options,
            From from = From::ContentStart, uint64_t expected = UINT64_MAX);

    // Room for the next bytes of the content; commit() says how many were put there.
    unsigned char *space() { return buf_.get() + have_; }
    size_t room() const { return cap_ - have_; }
    // Scans what it can of the bytes at hand; with `final` the content ends after them.
    void commit(size_t n, bool final);
    // The same for bytes that are elsewhere.
    void push(const unsigned char *p, size_t n, bool final);

    WordBuffer matches() { return found_.take(); }
    // The words found so far, not yet taken out.
    MatchSet &found() { return found_; }
    bool ended() const { return view_.ended(); }
    bool invalid() const { return invalid_; }

private:
    template <typename Build> friend class BlockLoop;

    size_t scanPiece(const unsigned char *b, size_t have, bool final);
    size_t scanBlocks(size_t end);
    // The block loop, compiled once per build in the build's own file.
    template <typename Build> size_t scanBlocksWith(size_t end);

    bool utf8Open() const;
    void controlToken(size_t len, size_t tokStart, size_t tokEnd);
    void slowToken(std::string_view tok, size_t sepPos, bool longRun);
    void finishToken(size_t tokEnd);

    YieldThrottle &throttle_;
    const bool utf8_;
    const Encoding enc_;
    const ScanBuild build_;
    const bool gatherBits_;
    // The receiver of results, and the judge that hands it the words kept.
    MatchSet found_;
    WordJudge judge_;
    // The chosen build's UTF-8 check.
    std::variant<PortableUtf8Check, Avx2Utf8Check, Avx512Utf8Check> utf8Check_;
    bool invalid_ = false;
    bool atStart_; // nothing scanned yet: a byte-order mark may come
    PieceView view_;
    WordCarry carry_;

    // The bytes at hand.
    size_t cap_;
    std::unique_ptr<unsigned char[]> buf_;
    size_t have_ = 0;
};

} // namespace quorvella
