// A compact list of words: UTF-8 bytes end to end, with where each ends.
#pragma once

#include "largealloc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvella {

class WordBuffer
{
public:
    WordBuffer() = default;
    WordBuffer(LargeString bytes, LargeVector<uint64_t> ends) : bytes_(std::move(bytes)), ends_(std::move(ends)) { }

    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](size_t i) const
    {
        const uint64_t from = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(from, ends_[i] - from);
    }
    void push_back(std::string_view word)
    {
        bytes_.append(word);
        ends_.push_back(bytes_.size());
    }
    // Takes over the words of another buffer, after its own.
    void append(WordBuffer &&more)
    {
        const uint64_t base = bytes_.size();
        bytes_.append(more.bytes_);
        ends_.reserve(ends_.size() + more.ends_.size());
        for (uint64_t e : more.ends_)
            ends_.push_back(base + e);
        more = WordBuffer();
    }
    // Adds the words of another buffer from its `from`th on, after its own.
    void append(const WordBuffer &more, size_t from)
    {
        const uint64_t start = from == 0 ? 0 : more.ends_[from - 1];
        const uint64_t base = bytes_.size() - start;
        bytes_.append(more.bytes_, start);
        ends_.reserve(ends_.size() + more.ends_.size() - from);
        for (size_t i = from; i < more.ends_.size(); ++i)
            ends_.push_back(base + more.ends_[i]);
    }
    void reserve(size_t words, size_t bytes)
    {
        ends_.reserve(words);
        bytes_.reserve(bytes);
    }
    const LargeString &bytes() const { return bytes_; }

private:
    LargeString bytes_;
    LargeVector<uint64_t> ends_;
};

// A search's results: the matched words as found, read in display order
// through a list of their positions. Rows are made from the bytes on demand,
// so millions of results cost little more than their text.
class SortedWords
{
public:
    SortedWords() = default;
    SortedWords(WordBuffer words, LargeVector<uint32_t> order) : words_(std::move(words)), order_(std::move(order)) { }

    size_t size() const { return order_.size(); }
    bool empty() const { return order_.empty(); }
    std::string_view operator[](size_t i) const { return words_[order_[i]]; }
    // Where the ith word stood among the words it was sorted from.
    size_t place(size_t i) const { return order_[i]; }

private:
    WordBuffer words_;
    LargeVector<uint32_t> order_;
};

} // namespace quorvella
