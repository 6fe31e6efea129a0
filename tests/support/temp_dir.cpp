/*
 * Makes a randomly named directory on construction; the listing and the recursive removal on
 * destruction work from its path.
 */
#include "support/temp_dir.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

namespace dockward::test {

// A name no other test has taken: creating the directory is what claims it.
TempDir::TempDir() {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("dockward-test-" + std::to_string(random()));
    // False means the directory already exists, so another number is tried; other failures throw
    // at once.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate.generic_string();
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory in " + base.string());
}

std::set<std::string> TempDir::Listing() const {
  std::set<std::string> names;
  // Doesn't descend into subdirectories.
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TempDir::~TempDir() {
  // Taking an error code keeps a failed removal from throwing out of the destructor, which would
  // terminate the test program.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

} // namespace dockward::test
