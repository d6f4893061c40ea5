// Words within letters as a word test: words made of some of a set of letters, each used once, with so many blanks.
#include "withinletters.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quorvella {

namespace {

class WithinLetters : public WordRule
{
public:
    WithinLetters(const Text &letters, size_t blanks) : blanks_(blanks)
    {
        // Each letter once, with how often it stands in the letters.
        Text sorted = letters;
        std::sort(sorted.begin(), sorted.end());
        std::vector<char32_t> distinct;
        for (size_t i = 0; i < sorted.size();) {
            size_t j = i;
            while (j < sorted.size() && sorted[j] == sorted[i])
                ++j;
            const auto count = static_cast<uint8_t>(std::min(j - i, kMaxPatternLength));
            distinct.push_back(sorted[i]);
            have_.push_back(count);
            if (sorted[i] < 256)
                lowHave_[sorted[i]] = count;
            i = j;
        }
        letterIds_ = LiteralTable(distinct);
        left_ = have_;
        lowLeft_ = lowHave_;
    }

    std::unique_ptr<WordRule> clone() const override { return std::make_unique<WithinLetters>(*this); }

    bool accepts(std::u32string_view word) const override
    {
        // Each character takes one of its letters left, else a blank; a blank
        // never stands for a control character. The counts the word took are
        // put back afterwards.
        size_t extra = 0, tried = 0;
        bool fits = true;
        for (; tried < word.size() && fits; ++tried) {
            const char32_t c = word[tried];
            const int id = letterIds_.id(c);
            if (id >= 0 && left_[static_cast<size_t>(id)] != 0)
                --left_[static_cast<size_t>(id)];
            else
                fits = c >= 32 && ++extra <= blanks_;
        }
        for (size_t i = 0; i < tried; ++i) {
            const int id = letterIds_.id(word[i]);
            if (id >= 0)
                left_[static_cast<size_t>(id)] = have_[static_cast<size_t>(id)];
        }
        return fits;
    }

    bool acceptsAscii(const unsigned char *word, size_t n) const override
    {
        // Every character here is printable, so a blank takes any of them.
        return n - takeAscii(word, n, lowLeft_, lowHave_) <= blanks_;
    }

private:
    size_t blanks_;
    // How often each letter may be used (a word has at most 255 characters,
    // so counts stop there): by the letter's number, and by code for codes
    // below 256, which is how ASCII words are tried.
    LiteralTable letterIds_;
    std::vector<uint8_t> have_;
    std::array<uint8_t, 256> lowHave_{};
    // Scratch copies of the counts, restored after every call.
    mutable std::vector<uint8_t> left_;
    mutable std::array<uint8_t, 256> lowLeft_{};
};

} // namespace

WordTest lettersWithin(const Text &letters, size_t blanks, size_t minLength)
{
    // With two blanks or more a word may hold any character: no letter set
    // narrows what the scanner looks at.
    return WordTest(std::make_unique<WithinLetters>(letters, blanks), minLength, letters.size() + blanks,
                    PatternMatcher(blanks <= 1 ? letters : Text()), blanks);
}

} // namespace quorvella
