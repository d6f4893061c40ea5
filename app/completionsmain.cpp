// Writes the shell completions of the option table into a folder, at build time.
#include "completions.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool write(const std::string &path, const std::string &content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    // Closing flushes what is still buffered, so a disk that fills at the last moment shows in the
    // stream's state, which is tested only afterwards.
    file.close();
    if (!file)
        std::fprintf(stderr, "quorvella-completions: cannot write %s\n", path.c_str());
    return bool(file);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "Usage: quorvella-completions FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The chain stops at the first file that fails and leaves those after it unwritten. The folder
    // must exist already, since opening a file creates none.
    const bool written = write(folder + "/quorvella", quorvella::bashCompletion())
        && write(folder + "/_quorvella", quorvella::zshCompletion())
        && write(folder + "/quorvella.fish", quorvella::fishCompletion());
    return written ? 0 : 1;
}
