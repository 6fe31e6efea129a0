#include "e2e/processes.h"

#include <fstream>
#include <sstream>
#include <string>

namespace dockward::test {

namespace {

// The fields of /proc/pid/stat after the program's name, from the state on.
std::string StatFields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? ""
                                                                      : line.substr(name_end + 2);
}

} // namespace

char ProcessState(pid_t pid) {
  const std::string fields = StatFields(pid);
  return fields.empty() ? '\0' : fields[0];
}

pid_t TerminalForeground(pid_t pid) {
  std::istringstream fields(StatFields(pid));
  std::string state;
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
  int terminal = 0;
  pid_t foreground = -1;
  fields >> state >> parent >> group >> session >> terminal >> foreground;
  return foreground;
}

pid_t ChildOf(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::ifstream children("/proc/" + id + "/task/" + id + "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

long ReadCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);) {
    if (line.starts_with("syscr:")) {
      return std::stol(line.substr(line.find(':') + 1));
    }
  }
  return -1;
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
