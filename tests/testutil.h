#pragma once

#include "text.h"
#include "wordlist.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvella::test {

// Writes all of `bytes` to a pipe or file; false when the other end failed.
inline bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(w));
    }
    return true;
}

// Runs `search` on the FIFO at `path` while `write` fills it from another
// thread. The reading end is opened first and the writing end before any
// read, so no byte is lost and the end of the data is the writer's closing.
template <typename Search>
auto searchWhileWriting(const QString &path, const std::function<void(int)> &write, Search search)
{
    // A writer whose reader has gone gets an error, not a signal.
    ::signal(SIGPIPE, SIG_IGN);
    auto file = std::make_unique<WordListFile>(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    std::thread writer([fd, &write] {
        write(fd);
        ::close(fd);
    });
    try {
        auto out = search(*file);
        file.reset();
        writer.join();
        return out;
    } catch (...) {
        file.reset();
        writer.join();
        throw;
    }
}

// Runs `work` and hands back what it returns, while a watchdog thread waits:
// a search still running after `seconds` (many times what it takes) will not
// end, and ends the test program with a message rather than hanging it. The
// work stays on this thread, so that no other thread holds Qt's data for it.
template <typename Work> auto endsWithin(int seconds, const char *what, Work work)
{
    std::promise<void> finished;
    std::thread watchdog([ended = finished.get_future(), seconds, what] {
        if (ended.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
            std::fprintf(stderr, "FAILED: %s has not ended after %d s\n", what, seconds);
            std::_Exit(1);
        }
    });
    struct Release
    {
        std::promise<void> &finished;
        std::thread &watchdog;
        ~Release()
        {
            finished.set_value();
            watchdog.join();
        }
    } release{finished, watchdog};
    return work();
}

inline Text T(std::u32string_view s) { return Text(s); }

// Lowercased UTF-8 of a text, for readable failure messages.
inline std::string utf8(const Text &t) { return toQString(t).toStdString(); }

// A test name made of a case's text: letters and digits kept, the rest '_'.
inline std::string caseName(size_t index, std::u32string_view text)
{
    std::string name = "case" + std::to_string(index) + "_";
    for (char32_t c : text.substr(0, 24))
        name += (c < 128 && std::isalnum(static_cast<int>(c))) ? static_cast<char>(c) : '_';
    return name;
}

// Pieces of word lists at every edge of the byte classes, all valid UTF-8:
// the codes around 32, the letters' first and last in both cases and their
// neighbours, DEL, the first characters beyond ASCII, the removed
// punctuation's neighbours, and words of 16 and 17 plain bytes.
inline const std::vector<std::string> &edgePieces()
{
    static const std::vector<std::string> pieces = {
        "\x1F",
        "!",
        "@",
        "Z",
        "[",
        "`",
        "z",
        "{",
        "\x7F",
        "+",
        "-",
        "/",
        "9",
        "<",
        "\xC2\x80",
        "\xC3\x9F",
        "\xC3\xBF",
        "@Z",
        "`a",
        "[z",
        "{A",
        "z\x7F",
        "\x1F"
        "a",
        "a!",
        "9<",
        "+-/",
        "\xC2\x80"
        "a",
        "\xC3\x9F"
        "Z",
        "@AZ[`az{!+-/9<~_",
        "@AZ[`az{!+-/9<~_^",
        "\x7F@AZ[`az{!+-/9<~",
        "JIHGFEDCBA@",
    };
    return pieces;
}

// Bytes that are not UTF-8 alone, nearest the edges: each makes a list 8-bit text.
inline const std::vector<char> &edgeBytes()
{
    static const std::vector<char> bytes
        = {'\x80', '\x81', '\xBF', '\xC0', '\xC1', '\xC2', '\xDF', '\xE0', '\xF4', '\xF5', '\xFF'};
    return bytes;
}

// Patterns for every path of the search: without "?", with "?" and up to 8
// different ASCII letters, with more than 8, beyond ASCII, only "?", of 16
// and of 17 characters; with the edges of the byte classes in them.
inline const std::vector<QString> &edgePatterns()
{
    static const std::vector<QString> patterns = {
        "@z",
        "`?{",
        "\x7F?",
        "a?cdefghij?",
        "@az[`az{!+-/9<~_",
        QString(16, '?'),
        QString(17, '?'),
        QString::fromUtf8("\xC3\x9F?"),
    };
    return patterns;
}

class TempFiles
{
public:
    TempFiles() { EXPECT_TRUE(dir_.isValid()); }
    QString path(const QString &name) const { return dir_.filePath(name); }
    QString write(const QString &name, const std::string &bytes) const
    {
        const QString p = path(name);
        std::ofstream out(p.toStdString(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

private:
    QTemporaryDir dir_;
};

} // namespace quorvella::test
