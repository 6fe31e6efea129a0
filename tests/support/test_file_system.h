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
  // The first write of each created file stores only this many of its bytes (-1: all of them).
  std::int64_t created_write_stores = -1;
  // The errno of creating a file (of the one named create_error_at, where it names one); the
  // errno of every lock, and whether another holds it.
  int create_error = 0;
  std::string create_error_at;
  // The errno of every write to the file created under this name (empty for none).
  std::string failing_created_name;
  int created_write_error = 0;
  int lock_error = 0;
  bool lock_held_elsewhere = false;
  // The errno of every removal; of the directory's flushes from the one numbered
  // directory_flush_error_from (1 for the first).
  int remove_error = 0;
  int directory_flush_error = 0;
  int directory_flush_error_from = 1;
  // Called as each read is asked, before it is made; as each flush of a created file and of
  // the directory is asked, with their count so far, before it is made: a slow disk, during
  // which another program may write.
  std::function<void(const Transfer&)> on_read;
  std::function<void(int)> on_created_flush;
  std::function<void(int)> on_directory_flush;
  // Added to the volume of every identity: the same files on a disk mounted again after a
  // reboot, under another device number.
  std::uint64_t volume_shift = 0;
  // Called as the lock is asked for, before it is taken.
  std::function<void()> on_lock;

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
  // The wait each lock was asked with, in milliseconds.
  std::vector<int> lock_waits;
  // The steps that bring a run's changes to the medium, in the order they were asked for: each
  // creation, write, flush and removal, named after the created file it concerns, and each
  // write, flush and read of an opened file, and flush of the directory:
  // "create:J write:J flush:J directory read write flush remove:J directory".
  std::string order;

  SysResult Open(const std::string& name, FileAccess access) override {
    opens.push_back(access);
    const int error = open_errors[static_cast<std::size_t>(access)];
    return error != 0 ? SysResult{0, error} : real_->Open(name, access);
  }
  SysResult CreateExclusiveAndFlushDirectory(const std::string& name) override {
    created.push_back(name);
    if (CreateFails(name)) {
      return {0, create_error};
    }
    return Created(name, real_->CreateExclusiveAndFlushDirectory(name));
  }
  SysResult ChangeDirectory(const std::string& directory) override {
    return real_->ChangeDirectory(directory);
  }
  std::vector<std::string> ListCurrentDirectory() override { return real_->ListCurrentDirectory(); }
  SysResult ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) override {
    reads.push_back(TransferAt(offset, into.size()));
    Note("read", handle);
    if (on_read) {
      on_read(reads.back());
    }
    return read_error != 0 ? SysResult{0, read_error} : real_->ReadAt(handle, into, offset);
  }
  SysResult WriteAt(int handle, std::span<const std::uint8_t> from, std::int64_t offset) override {
    if (IsCreated(handle)) {
      ++created_file_writes;
      Note("write", handle);
      if (created_write_error != 0 && created_names_.at(handle) == failing_created_name) {
        return {0, created_write_error};
      }
      if (created_write_stores >= 0 && offset == 0) {
        return real_->WriteAt(handle, from.first(static_cast<std::size_t>(created_write_stores)),
                              offset);
      }
      return real_->WriteAt(handle, from, offset);
    }
    writes.push_back(TransferAt(offset, from.size()));
    Note("write", handle);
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
      Note("flush", handle);
      if (on_created_flush) {
        on_created_flush(created_file_flushes);
      }
      return real_->Flush(handle);
    }
    ++flushes;
    Note("flush", handle);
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
  SysResult CreateExclusive(const std::string& name) override {
    created.push_back(name);
    if (CreateFails(name)) {
      return {0, create_error};
    }
    return Created(name, real_->CreateExclusive(name));
  }
  OpenedRegularFile OpenRegularForReading(const std::string& name) override {
    opens.push_back(FileAccess::kReadOnly);
    if (open_errors[static_cast<std::size_t>(FileAccess::kReadOnly)] != 0) {
      return {{0, open_errors[static_cast<std::size_t>(FileAccess::kReadOnly)]},
              FileKind::kNothing};
    }
    return real_->OpenRegularForReading(name);
  }
  SysResult Remove(const std::string& name) override {
    removed.push_back(name);
    Note("remove:" + name);
    return remove_error != 0 ? SysResult{0, remove_error} : real_->Remove(name);
  }
  SysResult FlushDirectory(const std::string& name) override {
    ++directory_flushes;
    Note("directory");
    if (on_directory_flush) {
      on_directory_flush(directory_flushes);
    }
    return directory_flush_error != 0 && directory_flushes >= directory_flush_error_from
               ? SysResult{0, directory_flush_error}
               : real_->FlushDirectory(name);
  }
  std::optional<FileIdentity> IdentityOf(int handle) override {
    return Shifted(real_->IdentityOf(handle));
  }
  std::optional<FileIdentity> IdentityOfName(const std::string& name) override {
    return Shifted(real_->IdentityOfName(name));
  }
  SysResult Lock(int handle, int wait_ms) override {
    ++locks;
    lock_waits.push_back(wait_ms);
    if (on_lock) {
      on_lock();
    }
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
  std::optional<FileIdentity> Shifted(std::optional<FileIdentity> identity) const {
    if (identity) {
      identity->volume += volume_shift;
    }
    return identity;
  }
  bool CreateFails(const std::string& name) const {
    return create_error != 0 && (create_error_at.empty() || create_error_at == name);
  }
  void Note(const std::string& step) { order += (order.empty() ? "" : " ") + step; }
  void Note(const std::string& call, int handle) {
    const auto name = created_names_.find(handle);
    Note(IsCreated(handle) && name != created_names_.end() ? call + ":" + name->second : call);
  }
  static Transfer TransferAt(std::int64_t offset, std::size_t width) {
    return {static_cast<std::size_t>(offset) + 1, width};
  }

  SysResult Created(const std::string& name, SysResult result) {
    Note("create:" + name);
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
