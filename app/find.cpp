// The terminal search: one search of a word list, its results on standard output.
#include "find.h"

#include "collation.h"
#include "output.h"
#include "searchfile.h"

namespace quorvella {

FindStatus runFind(const CommandLine &line, const QString &fileName, int out, int err)
{
    if (line.pattern.isEmpty())
        report(err, QStringLiteral("The pattern is empty: no word matches it"));
    // A search whose reader has gone ends, though it printed nothing yet.
    return writeResults(out, err, line.nullEnded ? '\0' : '\n', [&](ResultSink &sink) {
        const TextCollator collator;
        findWords(fileName, line.pattern, collator, sink);
    });
}

} // namespace quorvella
