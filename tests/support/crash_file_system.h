#pragma once

// A directory in memory as a disk holds it across a power cut, for crash tests in the manner of
// SQLite's: what a program writes reaches the disk only once the file is flushed, and a file it
// creates or removes only once the directory is flushed. The run is cut after a given number of
// the calls that change anything; what the disk then holds is what was flushed, with each write
// and each change of the directory that was not flushed yet kept, dropped or (a write) torn, as
// the test says.
//
//   CrashFileSystem files({{"cxdata.dat", before}});
//   files.CutAfter(3);
//   EXPECT_THROW(RunPorts(files, ...), CrashFileSystem::Cut);
//   CrashFileSystem restarted(files.AfterCut(KeepNone));

#include "datafile_builder/file_bytes.h"
#include "services/platform/platform.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace dockward::test {

class CrashFileSystem final : public FileSystem {
public:
  // Thrown where the run is cut; no std::exception, so that nothing in the program takes it
  // for a failure of its own.
  struct Cut {};
  // How many of the bytes of the next change that was not on the disk yet survive the cut:
  // width for all of it, 0 for none, anything between for a write torn. A directory's change
  // counts as one byte.
  using KeepRule = std::function<std::size_t(std::size_t width)>;

  explicit CrashFileSystem(const std::map<std::string, Bytes>& files);

  // The run is cut right after its count-th change (a write, a flush, a file created or
  // removed, the directory flushed); 0 never cuts it.
  void CutAfter(int count) { cut_after_ = count; }
  int Changes() const { return changes_; }
  // The files as the program sees them now.
  std::map<std::string, Bytes> Files() const;
  // The files as the disk holds them after the cut.
  std::map<std::string, Bytes> AfterCut(const KeepRule& keep) const;

  SysResult Open(const std::string& name, FileAccess access) override;
  // Created, then the directory flushed: two changes, as the real one makes them.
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
  SysResult FlushDirectory() override;
  std::optional<FileIdentity> IdentityOf(int handle) override;
  std::optional<FileIdentity> IdentityOfName(const std::string& name) override;
  SysResult Lock(int handle, int wait_ms) override;
  void Unlock(int handle) override;
  FileFailure Failure(int error, FileOperation operation) const override;

private:
  struct Write {
    std::size_t offset;
    Bytes bytes;
  };
  struct Inode {
    Bytes on_disk;
    std::vector<Write> pending;
  };
  struct Entry {
    std::string name;
    std::optional<int> inode; // nothing: removed
  };

  static Bytes Content(const Inode& inode, const KeepRule& keep);
  static void Apply(Bytes& bytes, const Write& write);
  std::map<std::string, int> Names(const KeepRule& keep) const;
  // Counts a change once made, and cuts the run when its count is reached.
  void Changed();
  void CheckNotCut() const;

  std::vector<Inode> inodes_;
  std::map<std::string, int> names_on_disk_;
  std::vector<Entry> pending_entries_;
  std::map<int, int> open_; // handle to inode
  int next_handle_ = 3;
  int changes_ = 0;
  int cut_after_ = 0;
  bool cut_ = false;
};

// The keep rules: none of what was not on the disk, all of it, or each change at random kept,
// dropped or torn.
std::size_t KeepNone(std::size_t width);
std::size_t KeepAll(std::size_t width);
CrashFileSystem::KeepRule KeepAtRandom(unsigned seed);

} // namespace dockward::test
