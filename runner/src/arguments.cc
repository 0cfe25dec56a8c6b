/*
 * Turns argv into a list of UTF-8 strings, one per argument.
 */
#include "src/arguments.h"

#include <glib.h>

namespace tilvesen::runner {

std::vector<std::string> ConvertArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  // A null argv, or an argc below 2, gives an empty list.
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    const char* item = argv[i];
    if (item == nullptr || !g_utf8_validate(item, -1, nullptr)) {
      arguments.emplace_back();
    } else {
      arguments.emplace_back(item);
    }
  }
  return arguments;
}

}  // namespace tilvesen::runner
