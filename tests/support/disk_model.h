#pragma once

// A directory on a disk as a power cut finds it, for crash tests in the manner of SQLite's:
// what a program writes to a file reaches the disk only once the file is flushed, and a name it
// creates or removes only once the directory is flushed. Until then a cut may leave each write
// lost, kept, or kept in part, and each change of a name made or not, in any combination; a
// file that no name on the disk reaches is lost with every write to it.
//
//   DiskModel disk(files);
//   disk.Apply(DiskChange::Create("cxdata.dat-journal"));
//   ForEachDiskAfterCut(disk, [](const DiskModel& model, std::span<const Fate> fates) {
//     const Files left = model.AfterCut(fates);
//   });

#include "datafile_builder/file_bytes.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace dockward::test {

using Files = std::map<std::string, Bytes>;

// One call that changes what is in the directory, as a program makes it.
struct DiskChange {
  enum class Kind { kCreate, kRemove, kWrite, kFlush, kFlushDirectory };
  static DiskChange Create(std::string name) { return {Kind::kCreate, std::move(name), -1, 0, {}}; }
  static DiskChange Remove(std::string name) { return {Kind::kRemove, std::move(name), -1, 0, {}}; }
  static DiskChange Write(std::string name, int inode, std::size_t offset, Bytes bytes) {
    return {Kind::kWrite, std::move(name), inode, offset, std::move(bytes)};
  }
  static DiskChange Flush(std::string name, int inode) {
    return {Kind::kFlush, std::move(name), inode, 0, {}};
  }
  static DiskChange FlushDirectory() { return {Kind::kFlushDirectory, {}, -1, 0, {}}; }

  Kind kind = Kind::kWrite;
  // The name created or removed, or that of the file written or flushed.
  std::string name;
  // The file written or flushed; a file created gets the next number.
  int inode = -1;
  std::size_t offset = 0;
  Bytes bytes;
};

// One change that is not on the disk yet: a write, or a name made or removed.
struct Unflushed {
  bool of_name = false;
  std::string name;
  // A write's file, or the file a name is made for; -1 for a name removed.
  int inode = -1;
  std::size_t offset = 0;
  std::size_t width = 0;
  // A write beyond the file's end, which a cut can leave as the size alone, its bytes zero.
  bool extends = false;
};

// What a cut made of an unflushed change. A torn write keeps its bytes before split (the first
// part) or from split on (the last part).
struct Fate {
  enum class Kind { kLost, kKept, kSizeOnly, kFirstPart, kLastPart };
  Kind kind = Kind::kLost;
  std::size_t split = 0;
};

class DiskModel {
public:
  explicit DiskModel(const Files& files);

  void Apply(const DiskChange& change);

  // As a running program sees the directory: every change, on the disk or not.
  std::optional<int> Find(const std::string& name) const;
  const Bytes& Content(int inode) const;
  std::vector<std::string> Names() const;
  Files Seen() const;

  // Oldest first: the changes of names, then the writes.
  std::vector<Unflushed> UnflushedChanges() const;
  // The disk after a cut, with one fate for each of UnflushedChanges().
  Files AfterCut(std::span<const Fate> fates) const;
  // What tells that disk apart from any other, without building it: the same key for the same
  // files, whatever fates gave them (a torn write can leave what another fate leaves), and
  // rarely for any other.
  std::size_t KeyAfterCut(std::span<const Fate> fates) const;
  // The names on the disk after a cut, and the files they reach: those on it, changed as the
  // fates of the changes of names say.
  std::map<std::string, int> NamesAfterCut(std::span<const Fate> fates) const;

private:
  struct Inode {
    Bytes on_disk;
    // Nothing while every write is on the disk.
    std::optional<Bytes> seen;
    // Made when first asked for.
    mutable std::optional<std::size_t> on_disk_hash;
    // Where the unflushed writes lie, joined where they touch: from offset to end.
    std::map<std::size_t, std::size_t> unflushed;
  };
  struct Write {
    int inode;
    std::string name;
    std::size_t offset;
    Bytes bytes;
    bool extends;
    // Whether an earlier unflushed write covers a byte of this one.
    bool overlaps;
  };
  struct NameChange {
    std::string name;
    std::optional<int> inode; // nothing: removed
  };

  static std::size_t Index(int inode) { return static_cast<std::size_t>(inode); }
  static std::size_t HashOf(const Bytes& bytes);
  std::size_t OnDiskHash(const Inode& inode) const;
  // Whether an unflushed write of the file covers a byte of [offset, end); then counts that
  // span among them.
  static bool AddUnflushed(Inode& inode, std::size_t offset, std::size_t end);
  // The bytes the fates leave where the write-th unflushed write lies, the file's size aside.
  Bytes FatedRange(std::size_t write, std::span<const Fate> write_fates) const;

  std::vector<Inode> inodes_;
  std::map<std::string, int> names_on_disk_;
  std::map<std::string, int> names_seen_;
  std::vector<NameChange> name_changes_;
  std::vector<Write> writes_;
};

// Every fate a cut may give one unflushed change: lost or kept, and for a write of more than a
// byte, torn at its first byte, its middle and its last byte.
std::vector<Fate> FatesOf(const Unflushed& change);

// Shown the model and the fates of one disk: DiskModel::AfterCut(fates) builds it.
using DiskVisitor = std::function<void(const DiskModel& model, std::span<const Fate> fates)>;
// How many combinations of fates ForEachDiskAfterCut would go through, counted up to at_most + 1.
std::size_t CountCombinationsAfterCut(const DiskModel& model, std::size_t at_most);
// Every disk a cut may leave of what the model holds now, once for each combination of fates;
// the writes to a file whose name the combination loses count only as lost.
void ForEachDiskAfterCut(const DiskModel& model, const DiskVisitor& visit);
// The disks with nothing and with everything unflushed kept, then count more of random fates.
void ForSampledDisksAfterCut(const DiskModel& model, std::mt19937& random, int count,
                             const DiskVisitor& visit);

// "1 byte", "20 bytes": for a test's message.
std::string CountOfBytes(std::size_t count);

// One line for each unflushed change and its fate, for a test's message.
std::string DescribeCut(std::span<const Unflushed> changes, std::span<const Fate> fates);

} // namespace dockward::test
