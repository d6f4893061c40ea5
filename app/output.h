// The program's own output: whole texts to a file descriptor, and its one-line messages.
#pragma once

#include <QString>
#include <string_view>

namespace quorvella {

// Writes all of `bytes`, again after interruptions; false with errno set when
// the other end failed.
bool writeAll(int fd, std::string_view bytes);
bool writeAll(int fd, const QString &text);

// "quorvella: " and `text`, closed with one period as the window's error box
// shows it, on a line of its own.
void report(int fd, QString text);

} // namespace quorvella
