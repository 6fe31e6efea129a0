#pragma once

// A current directory that holds one data file, kept in memory, so that a fuzzer runs
// thousands of whole loads and runs a second without touching a disk; the files a run creates
// beside it (a journal) are kept there too. It can also stand for a data file that may only
// be read, and for a medium that fills up.

#include "services/platform/platform.h"
#include "services/platform/posix/posix_platform.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace dockward::fuzzing {

class MemoryFileSystem final : public FileSystem {
public:
  MemoryFileSystem(std::string name, std::vector<std::uint8_t> bytes) : name_(name) {
    files_[std::move(name)] = std::move(bytes);
  }

  // Only opening for reading succeeds, and a write is refused as on a descriptor opened so.
  void MakeReadOnly() { read_only_ = true; }
  // The medium takes this many more bytes; a write beyond stores what still fits.
  void LimitWrites(std::size_t bytes) { write_budget_ = bytes; }

  SysResult Open(const std::string& name, FileAccess access) override;
  // It holds the data file alone: nothing is created, and there is no other directory.
  SysResult CreateExclusiveAndFlushDirectory(const std::string&) override { return {0, EACCES}; }
  SysResult ChangeDirectory(const std::string&) override { return {0, ENOENT}; }
  std::vector<std::string> ListCurrentDirectory() override;
  SysResult ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) override;
  SysResult WriteAt(int handle, std::span<const std::uint8_t> from, std::int64_t offset) override;
  SysResult Flush(int handle) override;
  void Close(int handle) override;
  SysResult CreateExclusive(const std::string& name) override;
  // Every file here is a regular one.
  OpenedRegularFile OpenRegularForReading(const std::string& name) override;
  SysResult Remove(const std::string& name) override;
  // Memory is the medium: what was written is there already.
  SysResult FlushDirectory(const std::string&) override { return {}; }
  std::optional<FileIdentity> IdentityOf(int handle) override;
  std::optional<FileIdentity> IdentityOfName(const std::string& name) override;
  // One run at a time: the lock is always free.
  SysResult Lock(int handle, int) override { return {open_.contains(handle) ? 1 : 0, 0}; }
  void Unlock(int) override {}
  // Its failures are the ones a POSIX file system gives.
  FileFailure Failure(int error, FileOperation operation) const override {
    return ErrnoFailure(error, operation);
  }
  // No links: each file has the one name.
  std::string ResolvedName(const std::string& name) override { return name; }
  std::optional<std::uint64_t> LinkCount(int) override { return 1; }
  bool IsNameTaken(int error) const override { return error == EEXIST; }

  const std::vector<std::uint8_t>& Bytes() const { return files_.at(name_); }
  int OpenHandles() const { return static_cast<int>(open_.size()); }
  // The names of the files the directory holds, the data file among them.
  std::vector<std::string> Names() const { return ListNames(); }

private:
  struct OpenFile {
    std::string name;
    FileAccess access;
  };

  std::vector<std::string> ListNames() const;
  SysResult Keep(const std::string& name, FileAccess access);

  std::string name_;
  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::map<int, OpenFile> open_;
  int next_handle_ = 3;
  bool read_only_ = false;
  std::optional<std::size_t> write_budget_;
};

} // namespace dockward::fuzzing
