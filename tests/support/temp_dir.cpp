#include "support/temp_dir.h"

#include <filesystem>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>

namespace dockward::test {

TempDir::TempDir() {
  path_ = "/tmp/dockward-test-XXXXXX";
  if (mkdtemp(path_.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

} // namespace dockward::test
