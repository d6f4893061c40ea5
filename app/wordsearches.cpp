// The terminal's searches beyond one word: words within letters, phrase anagrams and anagram sets.
#include "wordsearches.h"

#include "best.h"
#include "collation.h"
#include "filename.h"
#include "groups.h"
#include "output.h"
#include "phrases.h"
#include "text.h"
#include "within.h"
#include "wordlist.h"

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <new>
#include <string>

namespace quorvella {

namespace {

// The results' way out: lines gathered into large writes. A phrase search
// also hands on what it has every few milliseconds, so that a reader sees the
// first lines at once.
class LineWriter
{
public:
    explicit LineWriter(int fd) : fd_(fd) { block_.reserve(kBlock + 4096); }

    // False once the results cannot go on: the reader left, or a write failed.
    bool line(std::string_view text)
    {
        block_ += text;
        block_ += '\n';
        ++lines_;
        if (block_.size() >= kBlock)
            return flush();
        return !failed();
    }
    template <typename Words> bool words(const Words &words)
    {
        for (size_t i = 0; i < words.size(); ++i) {
            if (i > 0)
                block_ += ' ';
            block_ += words[i];
        }
        return line({});
    }
    // Writes what is gathered when a while has passed since the last write;
    // between writes, asks now and then whether the reader is still there,
    // so that a search whose reader left (| head -1) ends at once.
    bool flushIfDue()
    {
        const auto now = std::chrono::steady_clock::now();
        if (!block_.empty() && now - last_ >= kDue)
            return flush();
        if (now - lastAsked_ >= kAsk) {
            lastAsked_ = now;
            if (error_ == 0 && readerGone(fd_))
                error_ = EPIPE;
        }
        return !failed();
    }
    bool flush()
    {
        last_ = std::chrono::steady_clock::now();
        // Nothing more is written after a failure; its error is the one reported.
        if (error_ == 0 && !writeAll(fd_, block_))
            error_ = errno;
        block_.clear();
        return !failed();
    }
    bool failed() const { return error_ != 0; }
    // The reader has had enough (| head -1): not an error.
    bool readerLeft() const { return error_ == EPIPE; }
    int error() const { return error_; }
    uint64_t lines() const { return lines_; }

private:
    static constexpr size_t kBlock = size_t(1) << 16;
    static constexpr std::chrono::milliseconds kDue{20};
    static constexpr std::chrono::milliseconds kAsk{2};
    int fd_;
    std::string block_;
    int error_ = 0;
    uint64_t lines_ = 0;
    // The first batch is written as soon as it is complete.
    std::chrono::steady_clock::time_point last_{};
    std::chrono::steady_clock::time_point lastAsked_{};
};

Text lowered(const QString &s) { return lowercase(toText(s)); }

// What a search calls now and then while it reads and sorts: ends it once
// its reader has gone.
std::function<void()> askingReader(LineWriter &out)
{
    return [&out] {
        if (!out.flushIfDue())
            throw ReaderLeft{};
    };
}

void within(const CommandLine &line, WordListFile &file, const TextCollator &collator, CommonnessSource *common,
            int err, LineWriter &out)
{
    const WithinQuery letters{lowered(line.pattern), line.minLength ? line.minLength : 2};
    if (!common) {
        const WordBuffer words = wordsWithin(file, letters, collator, {}, askingReader(out));
        for (size_t i = 0; i < words.size() && out.line(words[i]); ++i) {
        }
        return;
    }
    // How far the reading has come; a stream's end is not known ahead.
    ProgressLine progress(err);
    const auto asking = askingReader(out);
    const double size = file.isRegular() ? static_cast<double>(file.size()) : 0;
    const WordBuffer words = wordsWithin(file, letters, collator, {}, [&] {
        asking();
        if (size > 0)
            progress.update(std::min(1.0, static_cast<double>(file.bytesRead()) / size));
    });
    progress.erase();
    if (words.empty())
        return;
    // Only the words found are ranked: the data is read for them alone.
    bestWords(words, line.limit, common->load(mayBeAmong(words, letters.letters, letters.minLength)),
              [&](std::string_view word) { return out.line(word); });
}

void groups(WordListFile &file, const TextCollator &collator, LineWriter &out)
{
    const AnagramGroups sets(file, collator, {}, askingReader(out));
    for (size_t i = 0; i < sets.size() && out.words(sets.group(i)); ++i) {
    }
}

void phrases(const CommandLine &line, WordListFile &file, const TextCollator &collator, CommonnessSource *common,
             int err, LineWriter &out)
{
    PhraseQuery query;
    query.phrase = lowered(line.pattern);
    query.maxWords = line.maxWords ? line.maxWords : 3;
    query.minLength = line.minLength ? line.minLength : 2;
    for (const QString &w : line.with)
        query.with.push_back(lowered(w));
    for (const QString &w : line.without)
        query.without.push_back(lowered(w));
    // A word every phrase holds leaves none once it is left out.
    for (const Text &w : query.with) {
        if (std::find(query.without.begin(), query.without.end(), w) != query.without.end())
            return;
    }
    if (common) {
        ProgressLine progress(err);
        bestPhrases(
            query, line.limit, file, collator,
            // The --with words, in every phrase, change no phrase's place:
            // words shorter than --min-length are left out of the data.
            common->load(mayBeAmong(query.phrase, query.minLength)), progress, askingReader(out),
            [&] { return out.flushIfDue(); },
            [&](const std::vector<std::string_view> &words) { return out.words(words); });
        return;
    }
    PhraseFinder finder(file, query, collator, {}, askingReader(out));
    const uint64_t limit = line.limit ? line.limit : UINT64_MAX;
    finder.run([&](const std::vector<std::string_view> &words) {
        return out.words(words) && out.lines() < limit && out.flushIfDue();
    }, [&] { return out.flushIfDue(); });
}

} // namespace

FindStatus runWordSearch(const CommandLine &line, const QString &fileName, int out, int err)
{
    if (line.action == CommandLine::Action::Phrases) {
        PhraseQuery query;
        query.phrase = lowered(line.pattern);
        for (const QString &w : line.with)
            query.with.push_back(lowered(w));
        if (const auto misfit = withWordNotFitting(query)) {
            report(err, QStringLiteral("\"%1\" does not fit in the phrase: no phrase holds it")
                            .arg(shownFileName(line.with[static_cast<qsizetype>(*misfit)])));
            return kNoneFound;
        }
    }
    LineWriter writer(out);
    try {
        std::optional<CommonnessSource> common;
        if (line.best)
            common.emplace(line);
        const TextCollator collator;
        WordListFile file(fileName);
        switch (line.action) {
        case CommandLine::Action::Within:
            within(line, file, collator, common ? &*common : nullptr, err, writer);
            break;
        case CommandLine::Action::Phrases:
            phrases(line, file, collator, common ? &*common : nullptr, err, writer);
            break;
        case CommandLine::Action::Groups:
            groups(file, collator, writer);
            break;
        default:
            break;
        }
    } catch (const ReaderLeft &) {
    } catch (const SearchError &e) {
        writer.flush();
        report(err, e.text());
        return kFindFailed;
    } catch (const std::bad_alloc &) {
        writer.flush();
        report(err, QStringLiteral("Out of memory"));
        return kFindFailed;
    }
    writer.flush();
    if (writer.failed() && !writer.readerLeft()) {
        report(err, QStringLiteral("Cannot write the results. %1").arg(errorText(writer.error())));
        return kFindFailed;
    }
    return writer.lines() > 0 ? kFound : kNoneFound;
}

} // namespace quorvella
