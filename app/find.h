// The terminal search: one search of a word list, its results on standard output.
#pragma once

#include <QString>

namespace quorvella {

// Exit statuses, as grep's.
enum FindStatus { kFound = 0, kNoneFound = 1, kFindFailed = 2 };

// Searches `fileName` for `pattern` exactly as the window does and writes the
// results to `out`, one a line in UTF-8, in the window's order; errors go to
// `err` in the window's words. A reader that stops reading (a closed pipe)
// ends the output quietly.
FindStatus runFind(const QString &pattern, const QString &fileName, int out, int err);

} // namespace quorvella
