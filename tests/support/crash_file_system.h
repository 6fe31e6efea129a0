#pragma once

// A stand-in file system for crash tests in the manner of SQLite's: it keeps every call a
// program makes, in order, and makes what each one changes on a model of the disk
// (support/disk_model.h). Played back, the calls give the disk as it stood after each of them,
// and the model every disk that a power cut there could leave.
//
//   CrashFileSystem files({{"cxdata.dat", before}});
//   RunPorts(files, streams, {"apply", "in.jsonl"});
//   ReplayCalls({{"cxdata.dat", before}}, files.Calls(), [](const DiskModel& disk, std::size_t
//   made) {
//     ForEachDiskAfterCut(disk, ...);
//   });

#include "services/platform/platform.h"
#include "support/disk_model.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace dockward::test {

class CrashFileSystem final : public FileSystem {
public:
  // One system call as the real file system makes it, and what it changed: "read", 126 bytes
  // at 145656 of "cxdata.dat"; "flush the directory"; "remove" "u.jsonl", "which is not there".
  struct Call {
    using Span = std::optional<std::pair<std::size_t, std::int64_t>>;
    Call(const char* what, std::string file, Span bytes_at = std::nullopt, const char* result = "",
         std::optional<DiskChange> made = std::nullopt)
        : verb(what), name(std::move(file)), span(bytes_at), outcome(result),
          change(std::move(made)) {}
    const char* verb;
    std::string name;
    Span span;
    const char* outcome;
    std::optional<DiskChange> change;
  };

  explicit CrashFileSystem(const Files& files) : disk_(files) {}

  // The files as the program sees them now.
  const DiskModel& Disk() const { return disk_; }
  Files Seen() const { return disk_.Seen(); }
  const std::vector<Call>& Calls() const { return calls_; }

  SysResult Open(const std::string& name, FileAccess access) override;
  // Created, then the directory flushed: two calls, as the real one makes them.
  SysResult CreateExclusiveAndFlushDirectory(const std::string& name) override;
  // There is one directory, the current one.
  SysResult ChangeDirectory(const std::string& directory) override;
  std::vector<std::string> ListCurrentDirectory() override;
  SysResult ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) override;
  SysResult WriteAt(int handle, std::span<const std::uint8_t> from, std::int64_t offset) override;
  SysResult Flush(int handle) override;
  void Close(int handle) override;
  SysResult CreateExclusive(const std::string& name) override;
  // Every file here is a regular one.
  OpenedRegularFile OpenRegularForReading(const std::string& name) override;
  SysResult Remove(const std::string& name) override;
  // There is one directory: flushing it brings every entry to the disk.
  SysResult FlushDirectory(const std::string& name) override;
  std::optional<FileIdentity> IdentityOf(int handle) override;
  std::optional<FileIdentity> IdentityOfName(const std::string& name) override;
  // One run at a time: always taken.
  SysResult Lock(int handle, int wait_ms) override;
  void Unlock(int handle) override;
  FileFailure Failure(int error, FileOperation operation) const override;
  // No links: each file has the one name.
  std::string ResolvedName(const std::string& name) override { return name; }
  std::optional<std::uint64_t> LinkCount(int) override { return 1; }
  bool IsNameTaken(int error) const override;

private:
  struct OpenFile {
    int inode;
    std::string name;
  };

  void Record(Call call);
  SysResult Opened(int inode, const std::string& name);

  DiskModel disk_;
  std::vector<Call> calls_;
  std::map<int, OpenFile> open_;
  int next_handle_ = 3;
};

// Plays the calls back on a model of the disk as it stood before them, and shows it to visit
// before the first and after each call that changed it, with the count of the calls made.
void ReplayCalls(const Files& before, std::span<const CrashFileSystem::Call> calls,
                 const std::function<void(const DiskModel& disk, std::size_t made)>& visit);
// The first made of the calls, one a line, numbered, for a test's message.
std::string DescribeCalls(std::span<const CrashFileSystem::Call> calls, std::size_t made);

} // namespace dockward::test
