// The clipboard's text on X11 as the bytes its owner sends.
#pragma once

#include <QByteArray>
#include <chrono>
#include <optional>

namespace quorvella {

// The clipboard's text in UTF-8, asked of its owner directly: Qt's X11
// clipboard decodes it and drops a leading U+FEFF, which the user may mean as
// a character. Nothing when this is not X11, the program itself or nobody owns
// the clipboard, the owner offers no UTF-8 text or sends it in parts (a text
// far longer than a word), or no answer comes within `wait`.
std::optional<QByteArray> X11ClipboardUtf8(std::chrono::milliseconds wait);

} // namespace quorvella
