/*
 * Keeps named byte vectors in a map and gives numbered handles onto them, answering with errno
 * values as a POSIX file system would. Open and CreateExclusive both register a handle through
 * Keep; ReadAt and WriteAt look it up, check its access and then reach the bytes by the stored
 * name. In a SysResult the first value is the handle or byte count and the second the error, 0 for
 * success.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cerrno>

namespace dockward::fuzzing {

SysResult MemoryFileSystem::Keep(const std::string& name, FileAccess access) {
  // A number is never handed out twice, so a handle kept after Close stays unknown and gets EBADF
  // instead of reaching a file opened later.
  const int handle = next_handle_++;
  open_[handle] = {name, access};
  return {handle, 0};
}

std::vector<std::string> MemoryFileSystem::ListNames() const {
  std::vector<std::string> names;
  for (const auto& entry : files_) {
    names.push_back(entry.first);
  }
  return names;
}

std::vector<std::string> MemoryFileSystem::ListCurrentDirectory() {
  return ListNames();
}

SysResult MemoryFileSystem::Open(const std::string& name, FileAccess access) {
  if (!files_.contains(name)) {
    return {0, ENOENT};
  }
  // Only the data file is refused; files created beside it can still be opened for writing. A
  // missing name has already been answered with ENOENT.
  if (read_only_ && name == name_ && access != FileAccess::kReadOnly) {
    return {0, EACCES};
  }
  return Keep(name, access);
}

SysResult MemoryFileSystem::CreateExclusive(const std::string& name) {
  if (files_.contains(name)) {
    return {0, EEXIST};
  }
  files_[name].clear();
  // The handle can only write: ReadAt on it gives EBADF until the file is opened again for
  // reading.
  return Keep(name, FileAccess::kWriteOnly);
}

OpenedRegularFile MemoryFileSystem::OpenRegularForReading(const std::string& name) {
  const SysResult opened = Open(name, FileAccess::kReadOnly);
  return {opened, opened.Failed() ? FileKind::kNothing : FileKind::kRegular};
}

SysResult MemoryFileSystem::Remove(const std::string& name) {
  return files_.erase(name) != 0 ? SysResult{} : SysResult{0, ENOENT};
}

// Each file's place in the directory stands for its inode.
std::optional<FileIdentity> MemoryFileSystem::IdentityOf(int handle) {
  const auto open = open_.find(handle);
  return open == open_.end() ? std::nullopt : IdentityOfName(open->second.name);
}

std::optional<FileIdentity> MemoryFileSystem::IdentityOfName(const std::string& name) {
  const auto file = files_.find(name);
  if (file == files_.end()) {
    return std::nullopt;
  }
  return FileIdentity{1, static_cast<std::uint64_t>(std::distance(files_.begin(), file)) + 1};
}

SysResult MemoryFileSystem::ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) {
  const auto open = open_.find(handle);
  if (open == open_.end() || open->second.access == FileAccess::kWriteOnly) {
    return {0, EBADF};
  }
  if (offset < 0) {
    return {0, EINVAL};
  }
  const std::vector<std::uint8_t>& bytes = files_[open->second.name];
  const auto start = static_cast<std::size_t>(offset);
  // Reading at or past the end is no error but a count of 0, which is how a caller sees the end of
  // the file.
  if (start >= bytes.size()) {
    return {0, 0};
  }
  // A read that crosses the end is cut short: of 126 bytes asked for at offset 150 in a file of
  // 200, 50 are copied and counted.
  const std::size_t count = std::min(into.size(), bytes.size() - start);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), count, into.begin());
  return {static_cast<std::int64_t>(count), 0};
}

SysResult MemoryFileSystem::WriteAt(int handle, std::span<const std::uint8_t> from,
                                    std::int64_t offset) {
  const auto open = open_.find(handle);
  if (open == open_.end() || open->second.access == FileAccess::kReadOnly) {
    return {0, EBADF};
  }
  if (offset < 0) {
    return {0, EINVAL};
  }
  // With a budget of 10, a write of 126 bytes stores 10 and reports 10; the next finds 0 left and
  // gets ENOSPC. Without a budget, count stays the full size.
  std::size_t count = from.size();
  if (write_budget_) {
    count = std::min(count, *write_budget_);
    *write_budget_ -= count;
  }
  // An empty write succeeds even when the budget is spent, since it needs no room.
  if (count == 0 && !from.empty()) {
    return {0, ENOSPC};
  }
  std::vector<std::uint8_t>& bytes = files_[open->second.name];
  const auto start = static_cast<std::size_t>(offset);
  // Writing past the end grows the file, and any gap before start is filled with zero bytes.
  if (start + count > bytes.size()) {
    bytes.resize(start + count);
  }
  std::copy_n(from.begin(), count, bytes.begin() + static_cast<std::ptrdiff_t>(start));
  return {static_cast<std::int64_t>(count), 0};
}

// Memory is the medium: what was written is there already.
SysResult MemoryFileSystem::Flush(int handle) {
  return open_.contains(handle) ? SysResult{} : SysResult{0, EBADF};
}

void MemoryFileSystem::Close(int handle) {
  open_.erase(handle);
}

} // namespace dockward::fuzzing
