// The set of matches a search finds: each different word once, in the order first met.
#include "matchset.h"

#include <algorithm>

namespace quorvella {

void MatchSet::insert(std::string_view w)
{
    if (w.size() > 16) {
        flush();
        makeTables();
        insertNow(w, wordHash(w));
        return;
    }
    char padded[16] = {};
    std::memcpy(padded, w.data(), w.size());
    insertPadded(padded, w.size());
}

size_t MatchSet::count()
{
    flush();
    return ends_.size();
}

WordBuffer MatchSet::take()
{
    flush();
    LargeVector<uint64_t>().swap(short_);
    shortCount_ = 0;
    LargeVector<Slot>().swap(slots_);
    longCount_ = 0;
    return WordBuffer(std::move(arena_), std::move(ends_));
}

void MatchSet::flush()
{
    const size_t n = std::min(queued_, kQueue);
    for (size_t k = queued_ - n; k < queued_; ++k)
        insertWaiting(queue_[k % kQueue]);
    queued_ = 0;
}

// A table twice the size, zeroed in steps, with the window's turns between:
// zeroing millions of slots takes a while.
template <typename T> LargeVector<T> MatchSet::doubled(LargeVector<T> &table)
{
    LargeVector<T> old;
    old.reserve(table.size() * 2);
    for (size_t step = size_t(1) << 20; old.size() < old.capacity(); throttle_.check())
        old.resize(std::min(old.capacity(), old.size() + step));
    old.swap(table);
    return old;
}

void MatchSet::growShort()
{
    const LargeVector<uint64_t> old = doubled(short_);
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

void MatchSet::growLong()
{
    const LargeVector<Slot> old = doubled(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot &s : old) {
        throttle_.tick();
        if (s.id == 0)
            continue;
        size_t i = wordHash(word(s.id - 1)) & mask;
        while (slots_[i].id != 0)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

} // namespace quorvella
