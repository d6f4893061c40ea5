// The piece of a list's bytes at hand: the walks back to a line's start and ahead to what follows a word.
#include "pieceview.h"

#include "wordrules.h"

namespace quorvella {

void PieceView::start(const unsigned char *p, size_t have, bool final)
{
    p_ = p;
    avail_ = have;
    final_ = final;
    end_ = have;
    backPos_ = 0;
    backVal_ = realSeen_;
    aheadFrom_ = 1;
    aheadTo_ = 0;
}

// Whether a character above 32 stands between the last line end and position i.
bool PieceView::realSeenBefore(size_t i)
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

Ahead PieceView::aheadFrom(size_t i)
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

Ahead PieceView::aheadOfSeparator(size_t sepPos)
{
    if (sepPos >= end_)
        return (final_ || ended_) ? Ahead::LineEnd : Ahead::Unknown;
    if (isLineEnd(p_[sepPos]))
        return Ahead::LineEnd;
    return aheadFrom(sepPos + 1);
}

} // namespace quorvella
