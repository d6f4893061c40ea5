// File names as Linux keeps them: bytes, carried through QString without loss.
#include "filename.h"

#include "text.h"

#include <QDir>
#include <QStringDecoder>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvella {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Whether name[at] stands for a byte that is not UTF-8: one of those lone
// surrogates, not the second half of a character beyond U+FFFF.
bool isEscapedByte(QStringView name, qsizetype at)
{
    const char16_t u = name[at].unicode();
    return u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF && !(at > 0 && name[at - 1].isHighSurrogate());
}

// Characters that would steer how the rest is shown: controls move or
// recolour a terminal's text or split a line; the bidirectional marks and
// overrides reorder what follows them, and the line and paragraph
// separators break the line of a caption or a message box.
bool steersDisplay(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x061C || u == 0x200E || u == 0x200F
        || (u >= 0x2028 && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString fileNameFromBytes(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    // Stateless and keeping a leading U+FEFF: it is part of the name.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < bytes.size();) {
        char32_t c;
        const size_t n = utf8SequenceLength(reinterpret_cast<const unsigned char *>(bytes.data()) + at,
                                            static_cast<size_t>(bytes.size() - at), c);
        if (n > 0) {
            at += static_cast<qsizetype>(n);
            continue;
        }
        name += utf8(bytes.sliced(runStart, at - runStart));
        name += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[at])));
        runStart = ++at;
    }
    name += utf8(bytes.sliced(runStart));
    return name;
}

QByteArray fileNameBytes(QStringView name)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < name.size(); ++at) {
        if (!isEscapedByte(name, at))
            continue;
        bytes += name.sliced(runStart, at - runStart).toUtf8();
        bytes += char(name[at].unicode() - kEscapeBase);
        runStart = at + 1;
    }
    bytes += name.sliced(runStart).toUtf8();
    return bytes;
}

QString shownFileName(QStringView name)
{
    const auto hex = [](unsigned byte) {
        return QStringLiteral("\\x") + QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0')).toUpper();
    };
    QString shown;
    shown.reserve(name.size());
    for (qsizetype at = 0; at < name.size(); ++at) {
        const char16_t u = name[at].unicode();
        if (isEscapedByte(name, at))
            shown += hex(u - kEscapeBase);
        else if (u == u'\n')
            shown += QStringLiteral("\\n");
        else if (u == u'\t')
            shown += QStringLiteral("\\t");
        else if (u == u'\r')
            shown += QStringLiteral("\\r");
        else if (u < 0x80)
            shown += steersDisplay(u) ? hex(u) : QString(QChar(u));
        // Beyond ASCII, as the bytes of its UTF-8 (CSI, U+009B, is "\xC2\x9B").
        else if (steersDisplay(u)) {
            const QByteArray bytes = QString(QChar(u)).toUtf8();
            for (char b : bytes)
                shown += hex(static_cast<unsigned char>(b));
        } else
            shown += QChar(u);
    }
    return shown;
}

QString absoluteFileName(const QString &name)
{
    if (name.startsWith(u'/'))
        return QDir::cleanPath(name);
    // The current folder's own bytes: its name need not be UTF-8 either.
    std::string cwd(4096, '\0');
    while (!::getcwd(cwd.data(), cwd.size())) {
        // A current folder that was deleted has no path: the name as given
        // is still the one every call tries.
        if (errno != ERANGE)
            return name;
        cwd.resize(cwd.size() * 2);
    }
    cwd.resize(std::char_traits<char>::length(cwd.c_str()));
    return QDir::cleanPath(fileNameFromBytes(cwd) + u'/' + name);
}

bool isFolder(const QString &name)
{
    struct stat st;
    return ::stat(fileNameBytes(name).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace quorvella
