// `ResultSink`: where a search hands its results, and how the one who takes them ends the search.
#include "resultsink.h"

#include "wordlist.h"

namespace quorvella {

namespace {

template <typename Words> bool eachWord(const Words &words, ResultSink &sink)
{
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (!sink.take({&word, 1}))
            return false;
    }
    return true;
}

} // namespace

bool ResultSink::takeSorted(SortedWords words) { return eachWord(words, *this); }

std::function<void()> askingSink(ResultSink &sink)
{
    return [&sink] {
        if (!sink.carryOn())
            throw SearchCancelled();
    };
}

bool handOn(const WordBuffer &words, ResultSink &sink) { return eachWord(words, sink); }

} // namespace quorvella
