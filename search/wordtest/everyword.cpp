// Every word as a word test: the anagram groups read all the words of a list.
#include "everyword.h"

namespace quorvella {

namespace {

class EveryWord : public WordRule
{
public:
    std::unique_ptr<WordRule> clone() const override { return std::make_unique<EveryWord>(); }
    bool accepts(std::u32string_view) const override { return true; }
    bool acceptsAscii(const unsigned char *, size_t) const override { return true; }
};

} // namespace

WordTest everyWord() { return WordTest(std::make_unique<EveryWord>(), 1, kMaxPatternLength, PatternMatcher(Text()), 0); }

} // namespace quorvella
