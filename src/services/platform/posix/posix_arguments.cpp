/*
 * Copies the arguments after the program's name; an argc of 0 gives none.
 */
#include "services/platform/native_platform.h"

namespace dockward {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

} // namespace dockward
