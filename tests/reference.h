// Slow, literal versions of the search routines, the yardstick for the fast ones.
#pragma once

#include "text.h"

#include <QString>
#include <QStringList>
#include <string_view>

namespace quorvella::reference {

// Word by word, position by position, with 8-bit counters; "?" taken by any
// character of code 32 or above.
Text MatchPattern(const Text &word, const Text &pattern);

// Trim, collapse double spaces one at a time, delete each mark one at a time,
// append a space, cut at spaces.
void ExtractWords(Text line, TextList &words);

// The steps from bytes to words below are written out here again, sharing no
// code with the program's reader: a fault there cannot hide in its yardstick.

// Whether the bytes are UTF-8, by the table of well-formed byte sequences.
bool isUtf8(std::string_view bytes);

// The character a byte stands for in Windows-1252 (the five bytes that code
// page leaves undefined stand for U+0081, U+008D, U+008F, U+0090, U+009D).
char32_t windows1252(unsigned char b);

// The simple, one-to-one Unicode lowercase mapping.
char32_t lower(char32_t c);
Text lower(Text text);

// The typed word as the search compares it: lowercased.
Text pattern(const QString &typedWord);

// File content as the search sees it: cut at the first NUL, decoded as UTF-8
// or 8-bit text, a byte-order mark skipped, split into lines, each lowercased.
TextList contentLines(std::string_view content);

// Every word of those lines, in order, as the literal ExtractWords gives them.
TextList contentWords(std::string_view content);

// A whole search over file content: lines lowercased, words extracted, each
// word tried, and matches added to a sorted list (collation, then code
// points) that ignores a word equal to an earlier one after case folding.
QStringList search(std::string_view content, const QString &typedWord);

// Every different word of the content (of 1 to 255 characters) in the
// results' order, each once as the window lists its matches.
QStringList allWords(std::string_view content);

// Whether `word` is made of some of `letters` (each used once), the "?" in
// them standing for any one character of code 32 or above: each character
// looked for among the letters left, else given a blank.
bool madeOf(const Text &word, const Text &letters);

// --within: words of `minLength` characters or more made of some of the
// letters, longest first, then in the results' order.
QStringList within(std::string_view content, const QString &letters, size_t minLength);

// --groups: every set of two or more words that are permutations of each
// other, found by comparing every word with every other.
QStringList groups(std::string_view content);

// --phrases: every combination of up to `maxWords` words, --with words
// included, tried one by one; words sorted within a phrase, phrases sorted
// word by word within a word count.
QStringList phrases(std::string_view content, const QString &phrase, size_t maxWords, size_t minLength,
                    const QStringList &with = {});

} // namespace quorvella::reference
