// Starting the window: its private library found beside the program and opened.
#include "openwindow.h"

#include "output.h"
#include "windowentry.h"
#include "wordlist.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace quorvella {

int runWindow(int &argc, char **argv, const QString &file, int err)
{
    // The program's real file, whatever link or folder it was started through.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        report(err, QStringLiteral("Cannot start the window. %1").arg(errorText(error.value())));
        return 2;
    }
    const std::filesystem::path library = program.parent_path() / QUORVELLA_WINDOW_LIBRARY;
    // Never closed: Qt's libraries stay until the process ends. The library
    // binds its own symbols at once (it is linked so); lazily here leaves the
    // libraries it brings (Qt's, X11's) binding theirs as they did when the
    // program was linked with them, rather than all of theirs now.
    void *handle = ::dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
    void *entry = handle ? ::dlsym(handle, kWindowMainName) : nullptr;
    if (!entry) {
        const char *why = ::dlerror();
        report(err, QStringLiteral("Cannot start the window. %1").arg(QString::fromLocal8Bit(why ? why : "")));
        return 2;
    }
    return reinterpret_cast<WindowMain *>(entry)(argc, argv, file);
}

} // namespace quorvella
