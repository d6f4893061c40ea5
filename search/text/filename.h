// File names as Linux keeps them: bytes, carried through QString without loss.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quorvella {

// A name's bytes as a text: UTF-8 where they are UTF-8; every other byte
// becomes one of the lone surrogates U+DC80..U+DCFF, which UTF-8 never yields,
// so the bytes come back exactly. Qt's own conversion turns such bytes into
// U+FFFD, and the file can no longer be opened by that name.
QString fileNameFromBytes(QByteArrayView bytes);
// The bytes again, for the system's calls.
QByteArray fileNameBytes(QStringView name);
// The name as people read it, in one line that cannot steer a terminal: each
// byte that is not UTF-8 as "\xFF", and each control character escaped, as
// "\n", "\x1B" or "\xC2\x9B" (the way a shell's $'...' writes them); any
// other name unchanged.
QString shownFileName(QStringView name);
// The name as a full path against the current folder, cleaned of "." and "..".
QString absoluteFileName(const QString &name);
// Whether the name is that of a folder (following links).
bool isFolder(const QString &name);

} // namespace quorvella
