/*
 * Puts strace in front of a test program's arguments, and finds out by tracing "true" whether that
 * works here.
 */
#include "support/traced_program.h"

#include <cstdlib>

namespace dockward::test {

bool CanTrace() {
  return std::system("strace -qq -o /dev/null true 2>/dev/null") == 0;
}

PtyProgram UnderStrace(PtyProgram program, std::string_view calls, const std::string& log_path) {
  program.argv.insert(program.argv.begin(),
                      {"strace", "-qq", "-e", "trace=" + std::string(calls), "-o", log_path});
  // Options already in the test's environment are kept; detect_leaks=0 stands last, so it wins.
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  program.environment.emplace_back(
      "ASAN_OPTIONS", std::string(asan_options != nullptr ? asan_options : "") + ":detect_leaks=0");
  return program;
}

} // namespace dockward::test
