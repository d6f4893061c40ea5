// `ExtractWords`: the words of one line, by the word rules.
#include "extract.h"

namespace quorvella {

void ExtractWords(Text line, TextList &words)
{
    size_t a = 0, b = line.size();
    while (a < b && isTrimmed(line[a]))
        ++a;
    while (b > a && isTrimmed(line[b - 1]))
        --b;
    if (a == b) {
        words.emplace_back();
        return;
    }
    // Linear in the line: each run of spaces separates two words, and punctuation
    // is dropped while copying instead of being deleted one mark at a time.
    size_t i = a;
    while (i < b) {
        Text word;
        for (; i < b && !isWordSeparator(line[i]); ++i) {
            if (!isRemovedPunctuation(line[i]))
                word.push_back(line[i]);
        }
        words.push_back(std::move(word));
        while (i < b && isWordSeparator(line[i]))
            ++i;
    }
}

} // namespace quorvella
