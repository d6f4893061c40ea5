// The words of a given list as a word test: data on words read for those words alone.
#include "wordsamong.h"

#include "wordindex.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace quorvella {

namespace {

class WordsAmong : public WordRule
{
public:
    WordsAmong(const WordBuffer &words, std::shared_ptr<const WordIndex> index) : words_(words), index_(std::move(index))
    {
    }

    // The index is only read, so every copy shares it.
    std::unique_ptr<WordRule> clone() const override { return std::make_unique<WordsAmong>(words_, index_); }

    bool accepts(std::u32string_view word) const override
    {
        key_.clear();
        for (char32_t c : word)
            appendUtf8(c, key_);
        return index_->find(words_, key_) != WordIndex::npos;
    }

    bool acceptsAscii(const unsigned char *word, size_t n) const override
    {
        return index_->findPadded(words_, reinterpret_cast<const char *>(word), n) != WordIndex::npos;
    }

private:
    const WordBuffer &words_;
    std::shared_ptr<const WordIndex> index_;
    mutable std::string key_;
};

} // namespace

WordTest wordsAmong(const WordBuffer &words)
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
    Text characters;
    for (char32_t c = 0; c < 256; ++c) {
        if (low[c])
            characters += c;
    }
    characters.append(high.begin(), high.end());
    // Too many characters to name: any character may stand in a word.
    const bool named = characters.size() <= kMaxPatternLength;
    return WordTest(std::make_unique<WordsAmong>(words, std::make_shared<WordIndex>(words)),
                    words.empty() ? 1 : shortest, words.empty() ? 0 : longest, PatternMatcher(named ? characters : Text()),
                    named ? 0 : kMaxPatternLength);
}

} // namespace quorvella
