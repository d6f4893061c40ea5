// The shell completions of bash, zsh and fish, written from the option table.
#pragma once

#include <string>

namespace quorvella {

// Each a whole file, for the folder where that shell looks for the program's completion.
std::string bashCompletion();
std::string zshCompletion();
std::string fishCompletion();

} // namespace quorvella
