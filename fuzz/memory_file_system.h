#pragma once

// A current directory that holds one data file, kept in memory, so that a fuzzer runs
// thousands of whole loads and runs a second without touching a disk. It can also stand for
// a file that may only be read, and for a medium that fills up.

#include "services/platform/platform.h"
#include "services/platform/posix/posix_platform.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace dockward::fuzzing {

class MemoryFileSystem final : public FileSystem {
public:
  MemoryFileSystem(std::string name, std::vector<std::uint8_t> bytes)
      : name_(std::move(name)), bytes_(std::move(bytes)) {}

  // Only opening for reading succeeds, and a write is refused as on a descriptor opened so.
  void MakeReadOnly() { read_only_ = true; }
  // The medium takes this many more bytes; a write beyond stores what still fits.
  void LimitWrites(std::size_t bytes) { write_budget_ = bytes; }

  SysResult Open(const std::string& name, FileAccess access) override;
  // It holds the data file alone: nothing is created, and there is no other directory.
  SysResult CreateNew(const std::string&) override { return {0, EACCES}; }
  SysResult ChangeDirectory(const std::string&) override { return {0, ENOENT}; }
  std::vector<std::string> ListCurrentDirectory() override { return {name_}; }
  SysResult ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) override;
  SysResult WriteAt(int handle, std::span<const std::uint8_t> from, std::int64_t offset) override;
  SysResult Flush(int handle) override;
  void Close(int handle) override;
  // Its failures are the ones a POSIX file system gives.
  FileFailure Failure(int error, FileOperation operation) const override {
    return ErrnoFailure(error, operation);
  }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  int OpenHandles() const { return open_handles_; }

private:
  bool IsOpenHandle(int handle) const { return handle == kHandle && open_handles_ > 0; }

  static constexpr int kHandle = 3;
  std::string name_;
  std::vector<std::uint8_t> bytes_;
  bool read_only_ = false;
  std::optional<std::size_t> write_budget_;
  std::optional<FileAccess> access_;
  int open_handles_ = 0;
};

} // namespace dockward::fuzzing
