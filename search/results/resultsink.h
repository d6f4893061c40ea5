// `ResultSink`: where a search hands its results, and how the one who takes them ends the search.
#pragma once

#include "matches.h"

#include <functional>
#include <span>
#include <string_view>

namespace quorvella {

// Where a search's results go: the window's list and the terminal's writer
// alike. The search, what it matches and where its results go stay apart;
// the sink decides when the search is to stop.
class ResultSink
{
public:
    virtual ~ResultSink() = default;

    // One result: a word alone, or the words of a phrase or of a set in
    // their order. False: no more results are wanted, and the search ends.
    virtual bool take(std::span<const std::string_view> words) = 0;
    // A search's whole sorted list at once, for a sink that keeps it as it
    // stands; by default each word is taken in turn.
    virtual bool takeSorted(SortedWords words);
    // Asked now and then while the search reads, sorts and finds, whether a
    // result came or not: the sink may hand on what it holds, or let its
    // window handle its events. False ends the search at once.
    virtual bool carryOn() { return true; }
    // Asked while the search waits for a stream's next bytes: true leaves
    // the stream, which may never end. A file is always read to its end.
    virtual bool leaveStream() const { return false; }
};

// A search's yield for `sink`: asks it to carry on, and ends the search with
// SearchCancelled when it says no.
std::function<void()> askingSink(ResultSink &sink);

// Hands the words to `sink` one by one, in order; false once it wants no more.
bool handOn(const WordBuffer &words, ResultSink &sink);

} // namespace quorvella
