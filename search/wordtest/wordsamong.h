// The words of a given list as word tests: data on words read for those words alone.
#pragma once

#include "matches.h"
#include "wordtest.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace quorvella {

class WordIndex;

// The words of a list (lowercased, UTF-8, each once), made ready once for the
// tests that look for them in other lists: their index, and the lengths and
// characters the scanner is told to look at. The words must outlive this
// and every test made from it.
class WordsAmong
{
public:
    explicit WordsAmong(const WordBuffer &words);

    // Keeps exactly the words.
    WordTest keeping() const;
    // Each plain ASCII word found lowers its entry of `marks` (by its place
    // in the words) to `mark`, from any number of scanning threads at once,
    // and is not kept; the few others are kept, for mark() to mark once the
    // list is read. Keeping no copy of the words a list holds saves most of
    // the reading when the words are tens of thousands.
    WordTest marking(std::vector<std::atomic<uint16_t>> &marks, uint16_t mark) const;
    // Lowers the entries of the words of `kept` to `mark`.
    void mark(const WordBuffer &kept, std::vector<std::atomic<uint16_t>> &marks, uint16_t mark) const;

private:
    WordTest test(std::vector<std::atomic<uint16_t>> *marks, uint16_t mark) const;

    const WordBuffer &words_;
    std::shared_ptr<const WordIndex> index_;
    size_t shortest_ = 1;
    size_t longest_ = 0;
    Text characters_;
};

// Exactly the words of `words`, which must outlive the test and its copies.
inline WordTest wordsAmong(const WordBuffer &words) { return WordsAmong(words).keeping(); }

} // namespace quorvella
