// The hand-over between the program and its window library: the one function the library exports.
#pragma once

#include <QString>

// Shows the window on `file` (a full path; empty for none) and runs it until
// it is closed; returns the exit status. `argc` and `argv` are main's: the
// application object takes Qt's own options (-platform, -style, ...) out of them.
extern "C" int quorvella_window_main(int &argc, char **argv, const QString &file);

namespace quorvella {
using WindowMain = decltype(quorvella_window_main);
inline constexpr char kWindowMainName[] = "quorvella_window_main";
} // namespace quorvella
