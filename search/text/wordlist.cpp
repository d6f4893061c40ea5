// Opening and reading word-list files.
#include "wordlist.h"

#include "filename.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvella {

SearchError::SearchError(const QString &text) : std::runtime_error(text.toStdString()) { }

QString errorText(int err)
{
    QString reason = QString::fromLocal8Bit(std::strerror(err));
    while (!reason.isEmpty() && (reason.back().unicode() < 33 || reason.back() == u'.'))
        reason.chop(1);
    return reason;
}

WordListFile::WordListFile(const QString &fileName) : fileName_(fileName)
{
    const bool standardInput = fileName == kStandardInputName;
    if (standardInput) {
        // A descriptor of its own that shares standard input's open file.
        fd_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd_ < 0)
            fail("Cannot open file", errno);
        // It may have been handed over for writing only, or closed and held
        // that way by the program: there is nothing to read.
        if ((::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_WRONLY)
            fail("Cannot open file", EBADF);
    } else {
        // The name's own bytes: it need not be UTF-8. Non-blocking, so that
        // opening a FIFO does not wait for its writer here, where nothing
        // could end the wait; the reads wait for it instead, and the
        // descriptor blocks again (no other status flag was asked for).
        const QByteArray name = fileNameBytes(fileName);
        fd_ = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0)
            fail("Cannot open file", errno);
        ::fcntl(fd_, F_SETFL, 0);
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        fail("Cannot open file", errno);
    if (S_ISDIR(st.st_mode))
        fail("Cannot open file", EISDIR);
    regular_ = S_ISREG(st.st_mode);
    // Standard input is read from where it stands, as it was handed over.
    if (regular_ && standardInput) {
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        start_ = at > 0 ? static_cast<uint64_t>(at) : 0;
    }
}

WordListFile::~WordListFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void WordListFile::fail(const char *what, int err) const
{
    const QString full = shownFileName(absoluteFileName(fileName_));
    throw SearchError(QStringLiteral("%1 \"%2\". %3").arg(QLatin1String(what), full, errorText(err)));
}

size_t WordListFile::read(void *buf, size_t n)
{
    for (;;) {
        const ptrdiff_t r = readSome(buf, n);
        if (r >= 0)
            return static_cast<size_t>(r);
        waitReadable(-1);
    }
}

ptrdiff_t WordListFile::readSome(void *buf, size_t n)
{
    // A stream is asked first whether it has anything: a FIFO that no writer
    // has opened yet reads as its end, where it should be waited for as cat
    // waits. The descriptor itself stays blocking, since standard input's
    // flags belong to the caller too.
    if (!regular_) {
        pollfd pfd{fd_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 0);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            return -1;
    }
    for (;;) {
        const ssize_t r = ::read(fd_, buf, n);
        if (r >= 0) {
            bytesRead_.fetch_add(static_cast<uint64_t>(r), std::memory_order_relaxed);
            return r;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return -1;
        fail("Cannot read file", errno);
    }
}

void WordListFile::waitReadable(int ms) const
{
    pollfd pfd{fd_, POLLIN, 0};
    ::poll(&pfd, 1, ms);
}

size_t WordListFile::readAt(void *buf, size_t n, uint64_t offset) const
{
    for (;;) {
        const ssize_t r = ::pread(fd_, buf, n, static_cast<off_t>(start_ + offset));
        if (r >= 0) {
            bytesRead_.fetch_add(static_cast<uint64_t>(r), std::memory_order_relaxed);
            return static_cast<size_t>(r);
        }
        if (errno != EINTR)
            fail("Cannot read file", errno);
    }
}

uint64_t WordListFile::size() const
{
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        fail("Cannot read file", errno);
    const auto end = static_cast<uint64_t>(st.st_size);
    return end > start_ ? end - start_ : 0;
}

std::string WordListFile::readContent()
{
    std::string content;
    size_t have = 0;
    size_t chunk = 1 << 16;
    if (regular_) {
        struct stat st;
        if (::fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) > start_)
            chunk = static_cast<size_t>(static_cast<uint64_t>(st.st_size) - start_) + 1;
    }
    for (;;) {
        content.resize(have + chunk);
        const size_t r = read(content.data() + have, chunk);
        if (r == 0)
            break;
        // The content ends at the first NUL: stop reading there.
        const void *nul = std::memchr(content.data() + have, 0, r);
        if (nul) {
            have = static_cast<size_t>(static_cast<const char *>(nul) - content.data());
            break;
        }
        have += r;
        chunk = 1 << 16;
    }
    content.resize(have);
    return content;
}

Encoding detectEncoding(std::string_view content) { return isValidUtf8(content) ? Encoding::Utf8 : Encoding::Cp1252; }

size_t bomLength(std::string_view content, Encoding enc)
{
    return enc == Encoding::Utf8 && content.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
}

TextList splitLines(const Text &content)
{
    TextList lines;
    const size_t n = content.size();
    size_t i = 0;
    while (i < n) {
        size_t j = i;
        while (j < n && content[j] != U'\r' && content[j] != U'\n')
            ++j;
        lines.emplace_back(content, i, j - i);
        if (j < n && content[j] == U'\r')
            ++j;
        if (j < n && content[j] == U'\n')
            ++j;
        i = j;
    }
    return lines;
}

TextList readLines(const QString &fileName)
{
    WordListFile file(fileName);
    const std::string content = file.readContent();
    const Encoding enc = detectEncoding(content);
    const std::string_view body = std::string_view(content).substr(bomLength(content, enc));
    return splitLines(decode(body, enc));
}

} // namespace quorvella
