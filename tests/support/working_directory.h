#pragma once

// The program finds its data file in the current directory, so a test that runs it moves into
// its own directory for the while and back again afterwards.

#include <filesystem>
#include <string>
#include <system_error>

namespace dockward::test {

class WorkingDirectory {
public:
  explicit WorkingDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
  std::filesystem::path previous_;
};

} // namespace dockward::test
