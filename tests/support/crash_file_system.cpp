/*
 * Runs a program's file calls against a model of the disk held in memory and keeps a log of them
 * for a test to play back. A call that touches a file's bytes or the directory's entries goes
 * through Record, which makes its change on the model and then logs it. Handles come from Open and
 * CreateExclusive and stand for an inode number, by which reads, writes and flushes find the file.
 * ReplayCalls repeats the logged changes on a fresh model, and DescribeCalls prints the log up to
 * the same point.
 */
#include "support/crash_file_system.h"

#include "services/platform/native_platform.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace dockward::test {

// The change is made before the call moves into the log, so the code after Record already sees its
// effect: CreateExclusive looks up the new name at once.
void CrashFileSystem::Record(Call call) {
  if (call.change) {
    disk_.Apply(*call.change);
  }
  calls_.push_back(std::move(call));
}

// An open file is held by its inode, so the handle still reads and writes the same content after
// Remove has taken the name away. Handles count up from 3 and are not used twice.
SysResult CrashFileSystem::Opened(int inode, const std::string& name) {
  open_[next_handle_] = {inode, name};
  return {next_handle_++, 0};
}

SysResult CrashFileSystem::Open(const std::string& name, FileAccess) {
  Record({"open", name});
  const std::optional<int> inode = disk_.Find(name);
  return inode ? Opened(*inode, name) : SysResult{0, ENOENT};
}

SysResult CrashFileSystem::CreateExclusiveAndFlushDirectory(const std::string& name) {
  const SysResult created = CreateExclusive(name);
  // A failed creation changed no name, so no directory flush is logged after it.
  if (!created.Failed()) {
    FlushDirectory(name);
  }
  return created;
}

OpenedRegularFile CrashFileSystem::OpenRegularForReading(const std::string& name) {
  const SysResult opened = Open(name, FileAccess::kReadOnly);
  return {opened, opened.Failed() ? FileKind::kNothing : FileKind::kRegular};
}

SysResult CrashFileSystem::ChangeDirectory(const std::string&) {
  return {0, ENOENT};
}

std::vector<std::string> CrashFileSystem::ListCurrentDirectory() {
  std::vector<std::string> names;
  for (const auto& entry : disk_.Seen()) {
    names.push_back(entry.first);
  }
  return names;
}

SysResult CrashFileSystem::ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) {
  const OpenFile& file = open_.at(handle);
  Record({"read", file.name, std::pair(into.size(), offset)});
  const Bytes& bytes = disk_.Content(file.inode);
  const auto start = static_cast<std::size_t>(offset);
  // The check also keeps the subtraction below from wrapping round when the offset lies past the
  // end.
  if (start >= bytes.size()) {
    return {};
  }
  // A read across the end is cut short: 20 bytes asked for at 90 of a 100-byte file give 10.
  const std::size_t count = std::min(into.size(), bytes.size() - start);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), count, into.begin());
  return {static_cast<std::int64_t>(count), 0};
}

SysResult CrashFileSystem::WriteAt(int handle, std::span<const std::uint8_t> from,
                                   std::int64_t offset) {
  const OpenFile& file = open_.at(handle);
  // The change owns a copy of the bytes, because ReplayCalls applies it again when the caller's
  // buffer may be long gone.
  Record({"write", file.name, std::pair(from.size(), offset), "",
          DiskChange::Write(file.name, file.inode, static_cast<std::size_t>(offset),
                            Bytes(from.begin(), from.end()))});
  return {static_cast<std::int64_t>(from.size()), 0};
}

SysResult CrashFileSystem::Flush(int handle) {
  const OpenFile& file = open_.at(handle);
  Record({"flush", file.name, std::nullopt, "", DiskChange::Flush(file.name, file.inode)});
  return {};
}

// Closing flushes nothing, so a cut can still lose the file's unflushed writes. The name is logged
// before the entry that holds it is erased.
void CrashFileSystem::Close(int handle) {
  Record({"close", open_.at(handle).name});
  open_.erase(handle);
}

SysResult CrashFileSystem::CreateExclusive(const std::string& name) {
  if (disk_.Find(name)) {
    Record({"create exclusively", name, std::nullopt, ", which exists"});
    return {0, EEXIST};
  }
  Record({"create", name, std::nullopt, "", DiskChange::Create(name)});
  // Record has just made the name on the model, so this lookup finds it and gives the inode number
  // that the creation took.
  return Opened(*disk_.Find(name), name);
}

SysResult CrashFileSystem::Remove(const std::string& name) {
  if (!disk_.Find(name)) {
    Record({"remove", name, std::nullopt, ", which is not there"});
    return {0, ENOENT};
  }
  Record({"remove", name, std::nullopt, "", DiskChange::Remove(name)});
  return {};
}

SysResult CrashFileSystem::FlushDirectory(const std::string&) {
  Record({"flush the directory", "", std::nullopt, "", DiskChange::FlushDirectory()});
  return {};
}

std::optional<FileIdentity> CrashFileSystem::IdentityOf(int handle) {
  const auto open = open_.find(handle);
  // A handle that is not open gives nothing here, where the calls that look it up with at() throw
  // std::out_of_range.
  if (open == open_.end()) {
    return std::nullopt;
  }
  return FileIdentity{1, static_cast<std::uint64_t>(open->second.inode)};
}

std::optional<FileIdentity> CrashFileSystem::IdentityOfName(const std::string& name) {
  const std::optional<int> inode = disk_.Find(name);
  if (!inode) {
    return std::nullopt;
  }
  return FileIdentity{1, static_cast<std::uint64_t>(*inode)};
}

SysResult CrashFileSystem::Lock(int handle, int) {
  Record({"lock", open_.at(handle).name});
  return {1, 0};
}

void CrashFileSystem::Unlock(int handle) {
  Record({"unlock", open_.at(handle).name});
}

bool CrashFileSystem::IsNameTaken(int error) const {
  return error == EEXIST;
}

// Its failures are the ones the machine's own file system gives.
FileFailure CrashFileSystem::Failure(int error, FileOperation operation) const {
  // Made at the first call and then shared by every CrashFileSystem.
  static const std::unique_ptr<FileSystem> native = MakeNativeFileSystem();
  return native->Failure(error, operation);
}

// The files in before must be those the CrashFileSystem began with: logged writes and flushes name
// a file by inode number, and the numbers follow from the order of the first names and of the
// creations after them.
void ReplayCalls(const Files& before, std::span<const CrashFileSystem::Call> calls,
                 const std::function<void(const DiskModel& disk, std::size_t made)>& visit) {
  DiskModel disk(before);
  visit(disk, 0);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].change) {
      disk.Apply(*calls[i].change);
      // A call without a change leaves the disk as last shown and is not visited, but i + 1 still
      // counts it. After a read and a write, visit gets 2, which DescribeCalls can take as its
      // made.
      visit(disk, i + 1);
    }
  }
}

std::string DescribeCalls(std::span<const CrashFileSystem::Call> calls, std::size_t made) {
  std::string text;
  for (std::size_t i = 0; i < made; ++i) {
    const CrashFileSystem::Call& call = calls[i];
    // A write reads "  2. write 20 bytes at 100 of cxdata.dat"; a directory flush has no name and
    // reads "  3. flush the directory". The count made must not exceed the number of calls.
    text += "  " + std::to_string(i + 1) + ". " + call.verb;
    if (call.span) {
      text +=
          " " + CountOfBytes(call.span->first) + " at " + std::to_string(call.span->second) + " of";
    }
    text += (call.name.empty() ? "" : " ") + call.name + call.outcome + "\n";
  }
  return text.empty() ? "  none\n" : text;
}

} // namespace dockward::test
