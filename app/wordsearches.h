// The terminal's searches beyond one word: words within letters, phrase anagrams and anagram sets.
#pragma once

#include "commandline.h"
#include "find.h"

namespace quorvella {

// Runs the search the command line asks for (--within, --phrases or
// --groups) on `fileName`, its results on `out`, one a line in UTF-8
// (NUL-ended with --null); errors go to `err` in the window's words. Exit statuses as runFind's. A reader
// that stops reading (a closed pipe) ends the search quietly.
FindStatus runWordSearch(const CommandLine &line, const QString &fileName, int out, int err);

} // namespace quorvella
