/*
 * Reads a process's state, first child and switch count afresh from /proc at each call, keeping
 * nothing between calls.
 */
#include "e2e/processes.h"

#include <fstream>
#include <string>

namespace dockward::test {

char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name in parentheses may itself hold blanks or a ")", so the last one ends it: "12 (a) b)
  // S" gives S, two characters on.
  const std::size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? '\0' : line[name_end + 2];
}

pid_t ChildOf(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::ifstream children("/proc/" + id + "/task/" + id + "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

long ContextSwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long switches = 0;
  for (std::string line; std::getline(status, line);) {
    // Matches both the voluntary and the nonvoluntary line, which are summed.
    if (line.find("ctxt_switches:") != std::string::npos) {
      switches += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return switches;
}

} // namespace dockward::test
