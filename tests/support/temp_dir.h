#pragma once

#include <set>
#include <string>

namespace dockward::test {

// A fresh directory in the system's temporary directory for one test, removed with all it holds
// when the test ends.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of name inside the directory; nothing is created.
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // The names of the entries the directory holds, to see that something made or left none.
  std::set<std::string> Listing() const;

private:
  std::string path_;
};

} // namespace dockward::test
