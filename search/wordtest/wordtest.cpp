// The test a scanned word must pass to be kept: what it declares to the scanner, and the rule that decides.
#include "wordtest.h"

#include <algorithm>

namespace quorvella {

WordTest::WordTest(PatternMatcher matcher)
    : matcher_(std::move(matcher)), minLength_(matcher_.length()), maxLength_(matcher_.length())
{
}

WordTest::WordTest(std::unique_ptr<WordRule> rule, size_t minLength, size_t maxLength, PatternMatcher letters,
                   size_t blanks)
    : rule_(std::move(rule)), matcher_(std::move(letters)), minLength_(std::max<size_t>(minLength, 1)),
      maxLength_(std::min(maxLength, kMaxPatternLength)), blanks_(blanks)
{
}

WordTest::WordTest(const WordTest &other)
    : rule_(other.rule_ ? other.rule_->clone() : nullptr), matcher_(other.matcher_), minLength_(other.minLength_),
      maxLength_(other.maxLength_), blanks_(other.blanks_)
{
}

WordTest &WordTest::operator=(const WordTest &other)
{
    if (this != &other)
        *this = WordTest(other);
    return *this;
}

} // namespace quorvella
