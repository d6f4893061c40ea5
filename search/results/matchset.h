// The set of matches a search finds: each different word once, in the order first met.
#pragma once

#include "matches.h"
#include "throttle.h"
#include "wordhash.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace quorvella {

// Words sit end to end in one buffer. A word of up to 8 bytes is its own key:
// a table of those bytes alone finds it (no word holds a zero byte), so the
// table is small enough to stay near the processor. A longer word's slot
// holds its first 8 bytes, so most lookups touch one slot and nothing else.
// Short words wait in a small queue while their slots are fetched from
// memory, so that the lookups of several words overlap; they are put in the
// table in the order they came.
class MatchSet
{
public:
    // The tables are made with the first word: most sets of a search stay empty.
    explicit MatchSet(YieldThrottle &throttle) : throttle_(throttle) { }

    void insert(std::string_view w);

    // The same for a word of at most 16 bytes at `padded`, which holds zeros
    // after it up to 16. The quick filter's matches come this way, one for
    // almost every word of a list, so it stays inline.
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
        q.hash = mixWordHash(head, k1, n);
        if (n <= 8)
            __builtin_prefetch(&short_[q.hash & (short_.size() - 1)]);
        else
            __builtin_prefetch(&slots_[q.hash & (slots_.size() - 1)]);
        ++queued_;
    }

    bool empty() const { return ends_.empty() && queued_ == 0; }

    // How many different words it holds.
    size_t count();

    // The words in the order first met; they already sit in that order.
    WordBuffer take();

private:
    struct Slot
    {
        uint64_t head = 0; // the word's first 8 bytes
        uint32_t id = 0; // 1 + the word's place in the order met; 0: empty
        uint16_t len = 0;
        uint16_t tag = 0; // more bits of the hash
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

    // The hash of a word of up to 8 bytes from those bytes alone.
    static uint64_t shortHash(uint64_t head) { return mixWordHash(head, 0, (std::bit_width(head) + 7) / 8); }

    void flush();
    void insertWaiting(const Waiting &q) { insertNow(std::string_view(q.bytes, q.len), q.hash); }

    void insertNow(std::string_view w, uint64_t hash)
    {
        const uint64_t head = wordHead(w);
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

    template <typename T> LargeVector<T> doubled(LargeVector<T> &table);
    void growShort();
    void growLong();

    LargeVector<uint64_t> short_; // words of up to 8 bytes, as those bytes; 0: empty
    size_t shortCount_ = 0;
    LargeVector<Slot> slots_; // longer words
    size_t longCount_ = 0;
    LargeString arena_;
    LargeVector<uint64_t> ends_;
    Waiting queue_[kQueue];
    size_t queued_ = 0;
    YieldThrottle &throttle_;
};

} // namespace quorvella
