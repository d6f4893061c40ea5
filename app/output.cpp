// The program's own output: whole texts to a file descriptor, and its one-line messages.
#include "output.h"

#include <QByteArray>
#include <cerrno>
#include <unistd.h>

namespace quorvella {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Returns at once, so that errno is still the one write() set; callers turn it into
            // their message.
            return false;
        }
        // A pipe or terminal may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool writeAll(int fd, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return writeAll(fd, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void report(int fd, QString text)
{
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += u'.';
    // Joined first, so the line is handed over whole, not in three pieces.
    writeAll(fd, QStringLiteral("quorvella: ") + text + u'\n');
}

} // namespace quorvella
