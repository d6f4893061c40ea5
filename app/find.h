// The terminal search: one search of a word list, its results on standard output.
#pragma once

#include "commandline.h"
#include "resultwriter.h"

#include <QString>

namespace quorvella {

// Searches `fileName` for the line's pattern exactly as the window does and
// writes the results to `out`, one a line in UTF-8 (NUL-ended with --null),
// in the window's order; errors go to `err` in the window's words. A reader
// that stops reading (a closed pipe) ends the output quietly.
FindStatus runFind(const CommandLine &line, const QString &fileName, int out, int err);

} // namespace quorvella
