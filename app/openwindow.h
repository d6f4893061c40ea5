// Starting the window: its private library found beside the program and opened.
#pragma once

#include <QString>

namespace quorvella {

// Loads the window library, which lies at a fixed place relative to the
// program's own file (in the build tree and wherever it is installed), and
// runs the window on `file` (a full path; empty for none). When the library
// cannot be loaded, says so on `err` and returns 2.
int runWindow(int &argc, char **argv, const QString &file, int err);

} // namespace quorvella
