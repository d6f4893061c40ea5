// The piece of a list's bytes at hand, and what the lines around a place in it hold.
#pragma once

#include <cstddef>

namespace quorvella {

// Where the blanks and control characters after a word lead: to the line's end
// (or the content's), to another word, or beyond the bytes at hand.
enum class Ahead { LineEnd, Word, Unknown };

// Answers the block loop's questions about the lines around a place: whether
// the line so far holds a character above 32, and where the blanks after a
// word lead. Answers already found in the piece are kept, so that a run of
// blanks is walked once.
class PieceView
{
public:
    // `midLine`: the first piece starts after a word of a line.
    explicit PieceView(bool midLine) : realSeen_(midLine) { }

    // A new piece of `have` bytes at p; `final`: the content ends after them.
    void start(const unsigned char *p, size_t have, bool final);
    // The piece was scanned up to `used`, where the next one goes on.
    void carryOn(size_t used) { realSeen_ = realSeenBefore(used); }

    const unsigned char *bytes() const { return p_; }
    size_t avail() const { return avail_; }
    bool final() const { return final_; }
    // Where scanning stops: the piece's end, or the first NUL.
    size_t end() const { return end_; }
    // Whether the content has ended at a NUL.
    bool ended() const { return ended_; }
    void endAt(size_t i)
    {
        end_ = i;
        ended_ = true;
    }
    // Whether the line at the piece's start holds a character above 32 before it.
    bool lineStartsReal() const { return realSeen_; }

    // Whether a character above 32 stands between the last line end and position i.
    bool realSeenBefore(size_t i);
    Ahead aheadFrom(size_t i);
    // Where the word ended by the separator at sepPos leads.
    Ahead aheadOfSeparator(size_t sepPos);

private:
    const unsigned char *p_ = nullptr;
    size_t avail_ = 0;
    bool final_ = false;
    size_t end_ = 0;
    bool ended_ = false;
    // Carried from one piece to the next: a character above 32 since the last line end.
    bool realSeen_;
    size_t backPos_ = 0;
    bool backVal_ = false;
    size_t aheadFrom_ = 1, aheadTo_ = 0;
    Ahead aheadRes_ = Ahead::Unknown;
};

} // namespace quorvella
