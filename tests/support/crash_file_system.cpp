#include "support/crash_file_system.h"

#include "services/platform/native_platform.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <random>

namespace dockward::test {

CrashFileSystem::CrashFileSystem(const std::map<std::string, Bytes>& files) {
  for (const auto& [name, bytes] : files) {
    names_on_disk_[name] = static_cast<int>(inodes_.size());
    inodes_.push_back({bytes, {}});
  }
}

void CrashFileSystem::Changed() {
  ++changes_;
  if (changes_ == cut_after_) {
    cut_ = true;
    throw Cut{};
  }
}

void CrashFileSystem::CheckNotCut() const {
  if (cut_) {
    throw Cut{};
  }
}

void CrashFileSystem::Apply(Bytes& bytes, const Write& write) {
  if (bytes.size() < write.offset + write.bytes.size()) {
    bytes.resize(write.offset + write.bytes.size());
  }
  std::copy(write.bytes.begin(), write.bytes.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(write.offset));
}

Bytes CrashFileSystem::Content(const Inode& inode, const KeepRule& keep) {
  Bytes bytes = inode.on_disk;
  for (const Write& write : inode.pending) {
    Write kept = write;
    kept.bytes.resize(std::min(write.bytes.size(), keep(write.bytes.size())));
    Apply(bytes, kept);
  }
  return bytes;
}

std::map<std::string, int> CrashFileSystem::Names(const KeepRule& keep) const {
  std::map<std::string, int> names = names_on_disk_;
  for (const Entry& entry : pending_entries_) {
    if (keep(1) == 0) {
      continue;
    }
    if (entry.inode) {
      names[entry.name] = *entry.inode;
    } else {
      names.erase(entry.name);
    }
  }
  return names;
}

std::map<std::string, Bytes> CrashFileSystem::Files() const {
  std::map<std::string, Bytes> files;
  for (const auto& [name, inode] : Names(KeepAll)) {
    files[name] = Content(inodes_[static_cast<std::size_t>(inode)], KeepAll);
  }
  return files;
}

std::map<std::string, Bytes> CrashFileSystem::AfterCut(const KeepRule& keep) const {
  std::vector<Bytes> contents;
  for (const Inode& inode : inodes_) {
    contents.push_back(Content(inode, keep));
  }
  std::map<std::string, Bytes> files;
  for (const auto& [name, inode] : Names(keep)) {
    files[name] = contents[static_cast<std::size_t>(inode)];
  }
  return files;
}

SysResult CrashFileSystem::Open(const std::string& name, FileAccess) {
  CheckNotCut();
  const std::map<std::string, int> names = Names(KeepAll);
  const auto found = names.find(name);
  if (found == names.end()) {
    return {0, ENOENT};
  }
  open_[next_handle_] = found->second;
  return {next_handle_++, 0};
}

SysResult CrashFileSystem::CreateExclusiveAndFlushDirectory(const std::string& name) {
  const SysResult created = CreateExclusive(name);
  if (!created.Failed()) {
    FlushDirectory();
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
  for (const auto& entry : Names(KeepAll)) {
    names.push_back(entry.first);
  }
  return names;
}

SysResult CrashFileSystem::ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) {
  CheckNotCut();
  const Bytes bytes = Content(inodes_[static_cast<std::size_t>(open_.at(handle))], KeepAll);
  const auto start = static_cast<std::size_t>(offset);
  if (start >= bytes.size()) {
    return {};
  }
  const std::size_t count = std::min(into.size(), bytes.size() - start);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), count, into.begin());
  return {static_cast<std::int64_t>(count), 0};
}

SysResult CrashFileSystem::WriteAt(int handle, std::span<const std::uint8_t> from,
                                   std::int64_t offset) {
  CheckNotCut();
  inodes_[static_cast<std::size_t>(open_.at(handle))].pending.push_back(
      {static_cast<std::size_t>(offset), Bytes(from.begin(), from.end())});
  Changed();
  return {static_cast<std::int64_t>(from.size()), 0};
}

SysResult CrashFileSystem::Flush(int handle) {
  CheckNotCut();
  Inode& inode = inodes_[static_cast<std::size_t>(open_.at(handle))];
  inode.on_disk = Content(inode, KeepAll);
  inode.pending.clear();
  Changed();
  return {};
}

void CrashFileSystem::Close(int handle) {
  open_.erase(handle);
}

SysResult CrashFileSystem::CreateExclusive(const std::string& name) {
  CheckNotCut();
  if (Names(KeepAll).contains(name)) {
    return {0, EEXIST};
  }
  const int inode = static_cast<int>(inodes_.size());
  inodes_.push_back({});
  pending_entries_.push_back({name, inode});
  open_[next_handle_] = inode;
  Changed();
  return {next_handle_++, 0};
}

SysResult CrashFileSystem::Remove(const std::string& name) {
  CheckNotCut();
  if (!Names(KeepAll).contains(name)) {
    return {0, ENOENT};
  }
  pending_entries_.push_back({name, std::nullopt});
  Changed();
  return {};
}

SysResult CrashFileSystem::FlushDirectory() {
  CheckNotCut();
  names_on_disk_ = Names(KeepAll);
  pending_entries_.clear();
  Changed();
  return {};
}

std::optional<FileIdentity> CrashFileSystem::IdentityOf(int handle) {
  const auto open = open_.find(handle);
  if (open == open_.end()) {
    return std::nullopt;
  }
  return FileIdentity{1, static_cast<std::uint64_t>(open->second)};
}

std::optional<FileIdentity> CrashFileSystem::IdentityOfName(const std::string& name) {
  const std::map<std::string, int> names = Names(KeepAll);
  const auto found = names.find(name);
  if (found == names.end()) {
    return std::nullopt;
  }
  return FileIdentity{1, static_cast<std::uint64_t>(found->second)};
}

// One run at a time.
SysResult CrashFileSystem::Lock(int, int) {
  CheckNotCut();
  return {1, 0};
}

void CrashFileSystem::Unlock(int) {}

// Its failures are the ones the machine's own file system gives.
FileFailure CrashFileSystem::Failure(int error, FileOperation operation) const {
  static const std::unique_ptr<FileSystem> native = MakeNativeFileSystem();
  return native->Failure(error, operation);
}

std::size_t KeepNone(std::size_t) {
  return 0;
}

std::size_t KeepAll(std::size_t width) {
  return width;
}

CrashFileSystem::KeepRule KeepAtRandom(unsigned seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  return [engine](std::size_t width) -> std::size_t {
    switch ((*engine)() % 3) {
    case 0:
      return 0;
    case 1:
      return width;
    default:
      return (*engine)() % (width + 1);
    }
  };
}

} // namespace dockward::test
