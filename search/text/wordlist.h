// Opening and reading word-list files.
#pragma once

#include "text.h"

#include <QString>
#include <atomic>
#include <stdexcept>
#include <string>

namespace quorvella {

// A failure that ends a search; its text is shown to the user as it stands.
class SearchError : public std::runtime_error
{
public:
    explicit SearchError(const QString &text);
    QString text() const { return QString::fromUtf8(what()); }
};

// Ends a search that the one taking its results stopped (a window closed
// while a stream was read, a reader that left); no error to show.
class SearchCancelled : public std::exception
{
public:
    const char *what() const noexcept override { return "search cancelled"; }
};

// The system's words for an error number, as the end of a sentence that
// the message closes itself.
QString errorText(int error);

// The name that stands for standard input: it is read as the program was
// given it (a pipe, a socket, a terminal, or a file from where its offset
// stands), not opened again by name, which would fail for sockets and for a
// descriptor another user opened, and would start a file over.
inline const QString kStandardInputName = QStringLiteral("/dev/stdin");

// An open word-list file. Other programs may still write to it: Linux has no
// mandatory share lock to refuse them.
class WordListFile
{
public:
    explicit WordListFile(const QString &fileName); // throws SearchError
    ~WordListFile();
    WordListFile(const WordListFile &) = delete;
    WordListFile &operator=(const WordListFile &) = delete;

    int fd() const { return fd_; }
    bool isRegular() const { return regular_; }
    // Reads up to n bytes at the current position; 0 at the end. Throws SearchError.
    size_t read(void *buf, size_t n);
    // The same without waiting: -1 when a stream has nothing for now, which
    // includes a FIFO whose writer has not come yet.
    ptrdiff_t readSome(void *buf, size_t n);
    // Waits at most `ms` milliseconds for a stream to have bytes or end.
    void waitReadable(int ms) const;
    // Reads at an offset from where the content starts, without moving the
    // position; safe from several threads.
    size_t readAt(void *buf, size_t n, uint64_t offset) const;
    // Bytes from where the content starts to the end of the file.
    uint64_t size() const;
    // The whole content up to the first NUL byte, which ends it.
    std::string readContent();
    // How many bytes the reads have brought in so far, from any thread: how
    // far a search of a regular file has come.
    uint64_t bytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }

private:
    [[noreturn]] void fail(const char *what, int err) const;
    QString fileName_;
    int fd_ = -1;
    bool regular_ = false;
    // Where a regular file's content starts: 0, or standard input's offset.
    uint64_t start_ = 0;
    mutable std::atomic<uint64_t> bytesRead_{0};
};

// The file's encoding: UTF-8 when every byte up to the first NUL is valid UTF-8,
// otherwise each byte is one Windows-1252 character.
Encoding detectEncoding(std::string_view content);
// The UTF-8 byte-order mark, an encoding mark and not text.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// Bytes of that mark at the start of content in `enc`: its length, or 0.
size_t bomLength(std::string_view content, Encoding enc);

// Splits content into lines: CR, LF and CR LF each end a line, LF CR is two line
// ends, and a line end at the very end adds no empty line.
TextList splitLines(const Text &content);

// The file's lines in order, decoded.
TextList readLines(const QString &fileName);

} // namespace quorvella
