#pragma once

// The real file system under a test's eye: every call is logged, and a failure is put in
// where the test asks for one.

#include "services/platform/native_platform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
  // for real), the errno of every read, of every write and of every flush.
  std::array<int, 3> open_errors{};
  int read_error = 0;
  int write_error = 0;
  int flush_error = 0;
  // The write of this number (1 for the first; 0 for none) stores only short_write_stores
  // bytes.
  int short_write_at = 0;
  std::int64_t short_write_stores = 0;
  // Called as each read is asked, before it is made.
  std::function<void(const Transfer&)> on_read;

  // What was asked, failed or not.
  std::vector<FileAccess> opens;
  std::vector<std::string> created;
  std::vector<Transfer> reads;
  std::vector<Transfer> writes;
  int flushes = 0;
  int closes = 0;
  // The handle of each write and flush, in the order they were asked for: "w3 f3 w4".
  std::string order;

  SysResult Open(const std::string& name, FileAccess access) override {
    opens.push_back(access);
    const int error = open_errors[static_cast<std::size_t>(access)];
    return error != 0 ? SysResult{0, error} : real_->Open(name, access);
  }
  SysResult CreateNew(const std::string& name) override {
    created.push_back(name);
    return real_->CreateNew(name);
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
    writes.push_back(TransferAt(offset, from.size()));
    Note('w', handle);
    if (write_error != 0) {
      return {0, write_error};
    }
    if (static_cast<int>(writes.size()) == short_write_at) {
      return {short_write_stores, 0};
    }
    return real_->WriteAt(handle, from, offset);
  }
  SysResult Flush(int handle) override {
    ++flushes;
    Note('f', handle);
    return flush_error != 0 ? SysResult{0, flush_error} : real_->Flush(handle);
  }
  void Close(int handle) override {
    ++closes;
    real_->Close(handle);
  }
  FileFailure Failure(int error, FileOperation operation) const override {
    return real_->Failure(error, operation);
  }

private:
  void Note(char call, int handle) {
    order += (order.empty() ? "" : " ") + std::string(1, call) + std::to_string(handle);
  }
  static Transfer TransferAt(std::int64_t offset, std::size_t width) {
    return {static_cast<std::size_t>(offset) + 1, width};
  }

  std::unique_ptr<FileSystem> real_ = MakeNativeFileSystem();
};

} // namespace dockward::test
