#pragma once

// The real file system under a test's eye: every call is logged, and a failure is put in
// where the test asks for one.

#include "services/platform/native_platform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace dockward::test {

// One read or write asked of the file system: its 1-based position and width.
struct Transfer {
  std::size_t position;
  std::size_t width;
  bool operator==(const Transfer&) const = default;
};

inline void PrintTo(const Transfer& transfer, std::ostream* os) {
  *os << "{" << transfer.position << ", " << transfer.width << "}";
}

class TestFileSystem final : public FileSystem {
public:
  // Failures put in. The errno an open with each access gives instead of opening (0 opens
  // for real), the errno of every read, of the writes numbered write_error_from (1 for the
  // first) to write_error_to (0: every one after) and of every flush.
  std::array<int, 3> open_errors{};
  int read_error = 0;
  int write_error = 0;
  int write_error_from = 1;
  int write_error_to = 0;
  int flush_error = 0;
  // The write of this number (1 for the first; 0 for none) stores only short_write_stores
  // bytes.
  int short_write_at = 0;
  std::int64_t short_write_stores = 0;
  // The errno of creating a file; the errno of every lock, and whether another holds it.
  int create_error = 0;
  // The errno of every write to the file created under this name (empty for none).
  std::string failing_created_name;
  int created_write_error = 0;
  int lock_error = 0;
  bool lock_held_elsewhere = false;
  // Called as each read is asked, before it is made.
  std::function<void(const Transfer&)> on_read;

  // What was asked, failed or not. The files that the program creates (its journal, an undo
  // file) are written and flushed apart from the files it opens.
  std::vector<FileAccess> opens;
  std::vector<std::string> created;
  std::vector<Transfer> reads;
  std::vector<Transfer> writes;
  int flushes = 0;
  int closes = 0;
  std::vector<std::string> removed;
  int created_file_writes = 0;
  int created_file_flushes = 0;
  int directory_flushes = 0;
  int locks = 0;
  int unlocks = 0;
  // The handle of each write and flush, of the opened and the created files alike, in the
  // order they were asked for: "w4 f4 w3 f3".
  std::string order;

  SysResult Open(const std::string& name, FileAccess access) override {
    opens.push_back(access);
    const int error = open_errors[static_cast<std::size_t>(access)];
    return error != 0 ? SysResult{0, error} : real_->Open(name, access);
  }
  SysResult CreateNew(const std::string& name) override {
    created.push_back(name);
    if (create_error != 0) {
      return {0, create_error};
    }
    return Created(name, real_->CreateNew(name));
  }
  SysResult ChangeDirectory(const std::string& directory) override {
    return real_->ChangeDirectory(directory);
  }
  std::vector<std::string> ListCurrentDirectory() override { return real_->ListCurrentDirectory(); }
  SysResult ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) override {
    reads.push_back(TransferAt(offset, into.size()));
    if (on_read) {
      on_read(reads.back());
    }
    return read_error != 0 ? SysResult{0, read_error} : real_->ReadAt(handle, into, offset);
  }
  SysResult WriteAt(int handle, std::span<const std::uint8_t> from, std::int64_t offset) override {
    if (IsCreated(handle)) {
      ++created_file_writes;
      Note('w', handle);
      if (created_write_error != 0 && created_names_.at(handle) == failing_created_name) {
        return {0, created_write_error};
      }
      return real_->WriteAt(handle, from, offset);
    }
    writes.push_back(TransferAt(offset, from.size()));
    Note('w', handle);
    const int number = static_cast<int>(writes.size());
    if (write_error != 0 && number >= write_error_from &&
        (write_error_to == 0 || number <= write_error_to)) {
      return {0, write_error};
    }
    if (static_cast<int>(writes.size()) == short_write_at) {
      return {short_write_stores, 0};
    }
    return real_->WriteAt(handle, from, offset);
  }
  SysResult Flush(int handle) override {
    if (IsCreated(handle)) {
      ++created_file_flushes;
      Note('f', handle);
      return real_->Flush(handle);
    }
    ++flushes;
    Note('f', handle);
    return flush_error != 0 ? SysResult{0, flush_error} : real_->Flush(handle);
  }
  void Close(int handle) override {
    if (IsCreated(handle)) {
      created_names_.erase(handle);
    } else {
      ++closes;
    }
    real_->Close(handle);
  }
  SysResult Create(const std::string& name) override {
    created.push_back(name);
    if (create_error != 0) {
      return {0, create_error};
    }
    return Created(name, real_->Create(name));
  }
  SysResult Remove(const std::string& name) override {
    removed.push_back(name);
    return real_->Remove(name);
  }
  SysResult FlushDirectory(const std::string& name) override {
    ++directory_flushes;
    return real_->FlushDirectory(name);
  }
  std::optional<FileIdentity> IdentityOf(int handle) override { return real_->IdentityOf(handle); }
  std::optional<FileIdentity> IdentityOfName(const std::string& name) override {
    return real_->IdentityOfName(name);
  }
  SysResult Lock(int handle, int wait_ms) override {
    ++locks;
    if (lock_error != 0) {
      return {0, lock_error};
    }
    return lock_held_elsewhere ? SysResult{} : real_->Lock(handle, wait_ms);
  }
  void Unlock(int handle) override {
    ++unlocks;
    real_->Unlock(handle);
  }
  FileFailure Failure(int error, FileOperation operation) const override {
    return real_->Failure(error, operation);
  }
  std::string ResolvedName(const std::string& name) override { return real_->ResolvedName(name); }
  std::optional<std::uint64_t> LinkCount(int handle) override { return real_->LinkCount(handle); }
  bool IsNameTaken(int error) const override { return real_->IsNameTaken(error); }

private:
  void Note(char call, int handle) {
    order += (order.empty() ? "" : " ") + std::string(1, call) + std::to_string(handle);
  }
  static Transfer TransferAt(std::int64_t offset, std::size_t width) {
    return {static_cast<std::size_t>(offset) + 1, width};
  }

  SysResult Created(const std::string& name, SysResult result) {
    if (!result.Failed()) {
      created_names_[static_cast<int>(result.value)] = name;
    }
    return result;
  }
  bool IsCreated(int handle) const { return created_names_.contains(handle); }

  // The name each open created file was created under, by its handle.
  std::map<int, std::string> created_names_;
  std::unique_ptr<FileSystem> real_ = MakeNativeFileSystem();
};

} // namespace dockward::test
