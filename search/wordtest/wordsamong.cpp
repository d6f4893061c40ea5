// The words of a given list as a word test: data on words read for those words alone.
#include "wordsamong.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <unordered_set>

namespace quorvella {

namespace {

using WordSet = std::unordered_set<std::string_view>;

class WordsAmong : public WordRule
{
public:
    explicit WordsAmong(std::shared_ptr<const WordSet> words) : words_(std::move(words)) { }

    // The set is only read, so every copy shares it.
    std::unique_ptr<WordRule> clone() const override { return std::make_unique<WordsAmong>(words_); }

    bool accepts(std::u32string_view word) const override
    {
        key_.clear();
        for (char32_t c : word)
            appendUtf8(c, key_);
        return words_->count(key_) != 0;
    }

    bool acceptsAscii(const unsigned char *word, size_t n) const override
    {
        key_.assign(reinterpret_cast<const char *>(word), n);
        for (char &c : key_)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        return words_->count(key_) != 0;
    }

private:
    std::shared_ptr<const WordSet> words_;
    mutable std::string key_;
};

} // namespace

WordTest wordsAmong(const WordBuffer &words)
{
    auto set = std::make_shared<WordSet>();
    set->reserve(words.size());
    // The lengths the words have, and every character any of them holds:
    // the scanner looks at no word outside those.
    size_t shortest = SIZE_MAX, longest = 0;
    std::array<bool, 256> low{};
    std::set<char32_t> high;
    Text word;
    for (size_t i = 0; i < words.size(); ++i) {
        set->insert(words[i]);
        word.clear();
        decodeAppend(words[i], Encoding::Utf8, word);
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
    return WordTest(std::make_unique<WordsAmong>(std::move(set)), words.empty() ? 1 : shortest,
                    words.empty() ? 0 : longest, PatternMatcher(named ? characters : Text()),
                    named ? 0 : kMaxPatternLength);
}

} // namespace quorvella
