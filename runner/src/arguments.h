#pragma once

#include <string>
#include <vector>

namespace tilvesen::runner {

// The program's arguments without the program path. An item that is not valid UTF-8 becomes the
// empty string and keeps its position.
std::vector<std::string> ConvertArguments(int argc, char** argv);

}  // namespace tilvesen::runner
