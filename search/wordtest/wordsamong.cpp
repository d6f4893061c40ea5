// The words of a given list as word tests: data on words read for those words alone.
#include "wordsamong.h"

#include "wordindex.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace quorvella {

namespace {

void lower(std::atomic<uint16_t> &m, uint16_t to)
{
    for (uint16_t was = m.load(std::memory_order_relaxed);
         was > to && !m.compare_exchange_weak(was, to, std::memory_order_relaxed);) {
    }
}

class AmongRule : public WordRule
{
public:
    AmongRule(const WordBuffer &words, std::shared_ptr<const WordIndex> index,
              std::vector<std::atomic<uint16_t>> *marks, uint16_t mark)
        : words_(words), index_(std::move(index)), marks_(marks), mark_(mark)
    {
    }

    // The index is only read, so every copy shares it.
    std::unique_ptr<WordRule> clone() const override
    {
        return std::make_unique<AmongRule>(words_, index_, marks_, mark_);
    }

    // A word decoded may be one of two ways to read a word with control
    // characters, of which the scanner keeps one: it is kept, and marked
    // once kept.
    bool accepts(std::u32string_view word) const override
    {
        key_.clear();
        for (char32_t c : word)
            appendUtf8(c, key_);
        return index_->find(words_, key_) != WordIndex::npos;
    }

    // A plain word asked here is kept if accepted: a marking test marks it
    // at once and keeps it from the scanner's set of matches.
    bool acceptsAscii(const unsigned char *word, size_t n) const override
    {
        const size_t at = index_->findPadded(words_, reinterpret_cast<const char *>(word), n);
        if (at == WordIndex::npos)
            return false;
        if (!marks_)
            return true;
        lower((*marks_)[at], mark_);
        return false;
    }

private:

    const WordBuffer &words_;
    std::shared_ptr<const WordIndex> index_;
    std::vector<std::atomic<uint16_t>> *marks_;
    uint16_t mark_;
    mutable std::string key_;
};

} // namespace

WordsAmong::WordsAmong(const WordBuffer &words) : words_(words), index_(std::make_shared<WordIndex>(words))
{
    // The lengths the words have, and every character any of them holds:
    // the scanner looks at no word outside those.
    size_t shortest = SIZE_MAX, longest = 0;
    std::array<bool, 256> low{};
    std::set<char32_t> high;
    Text word;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view bytes = words[i];
        // Most words are ASCII, their bytes their characters: decoding them
        // would cost more than the rest of the making.
        if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 128; })) {
            shortest = std::min(shortest, bytes.size());
            longest = std::max(longest, bytes.size());
            for (char b : bytes)
                low[static_cast<unsigned char>(b)] = true;
            continue;
        }
        word.clear();
        decodeAppend(bytes, Encoding::Utf8, word);
        shortest = std::min(shortest, word.size());
        longest = std::max(longest, word.size());
        for (char32_t c : word) {
            if (c < 256)
                low[c] = true;
            else
                high.insert(c);
        }
    }
    for (char32_t c = 0; c < 256; ++c) {
        if (low[c])
            characters_ += c;
    }
    characters_.append(high.begin(), high.end());
    if (!words.empty()) {
        shortest_ = shortest;
        longest_ = longest;
    }
}

WordTest WordsAmong::keeping() const { return test(nullptr, 0); }

WordTest WordsAmong::marking(std::vector<std::atomic<uint16_t>> &marks, uint16_t mark) const
{
    return test(&marks, mark);
}

void WordsAmong::mark(const WordBuffer &kept, std::vector<std::atomic<uint16_t>> &marks, uint16_t mark) const
{
    for (size_t i = 0; i < kept.size(); ++i) {
        const size_t at = index_->find(words_, kept[i]);
        if (at != WordIndex::npos)
            lower(marks[at], mark);
    }
}

WordTest WordsAmong::test(std::vector<std::atomic<uint16_t>> *marks, uint16_t mark) const
{
    // Too many characters to name: any character may stand in a word.
    const bool named = characters_.size() <= kMaxPatternLength;
    return WordTest(std::make_unique<AmongRule>(words_, index_, marks, mark), shortest_, longest_,
                    PatternMatcher(named ? characters_ : Text()), named ? 0 : kMaxPatternLength);
}

} // namespace quorvella
