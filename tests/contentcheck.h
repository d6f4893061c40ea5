// Searches of a list's content by the program and by the literal reference, as sets of words to compare.
#pragma once

#include "reference.h"
#include "scanner.h"
#include "testutil.h"
#include "wordlist.h"

#include <cstdio>
#include <set>
#include <string>

namespace quorvella::test {

using WordSet = std::set<std::string>;

// UTF-8 of a text, every character kept (a U+FEFF at the start included).
inline std::string utf8Of(const Text &t)
{
    std::string out;
    for (char32_t c : t)
        appendUtf8(c, out);
    return out;
}

// Every different word the literal routines find, as lowercased UTF-8.
inline WordSet literalMatches(std::string_view content, const QString &typed)
{
    const Text pattern = reference::pattern(typed);
    WordSet out;
    for (const Text &w : reference::contentWords(content)) {
        if (!reference::MatchPattern(w, pattern).empty())
            out.insert(utf8Of(w));
    }
    return out;
}

// The program's matches as a set: a word it lists twice fails the test.
inline WordSet asSet(const WordBuffer &words)
{
    WordSet out;
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_TRUE(out.insert(std::string(words[i])).second) << "listed twice: " << words[i];
    return out;
}

// The program's search of a file, repeats checked before any sort.
inline WordSet searchFile(const QString &path, const QString &typed, const ScanOptions &options = {})
{
    WordListFile file(path);
    const PatternMatcher matcher(lowercase(toText(typed)));
    YieldThrottle throttle({});
    return asSet(findMatches(file, matcher, throttle, options));
}

// Bytes as a C string would write them, the first 300 at most.
inline std::string printable(const std::string &s)
{
    std::string out;
    for (unsigned char c : s.substr(0, 300)) {
        if (c < 32 || c >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return s.size() > 300 ? out + "... (" + std::to_string(s.size()) + " bytes)" : out;
}

} // namespace quorvella::test
