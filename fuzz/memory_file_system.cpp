#include "memory_file_system.h"

#include <algorithm>
#include <cerrno>

namespace dockward::fuzzing {

SysResult MemoryFileSystem::Open(const std::string& name, FileAccess access) {
  if (name != name_) {
    return {0, ENOENT};
  }
  if (read_only_ && access != FileAccess::kReadOnly) {
    return {0, EACCES};
  }
  access_ = access;
  ++open_handles_;
  return {kHandle, 0};
}

SysResult MemoryFileSystem::ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) {
  if (!IsOpenHandle(handle) || access_ == FileAccess::kWriteOnly) {
    return {0, EBADF};
  }
  if (offset < 0) {
    return {0, EINVAL};
  }
  const auto start = static_cast<std::size_t>(offset);
  if (start >= bytes_.size()) {
    return {0, 0};
  }
  const std::size_t count = std::min(into.size(), bytes_.size() - start);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(start), count, into.begin());
  return {static_cast<std::int64_t>(count), 0};
}

SysResult MemoryFileSystem::WriteAt(int handle, std::span<const std::uint8_t> from,
                                    std::int64_t offset) {
  if (!IsOpenHandle(handle) || access_ == FileAccess::kReadOnly) {
    return {0, EBADF};
  }
  if (offset < 0) {
    return {0, EINVAL};
  }
  std::size_t count = from.size();
  if (write_budget_) {
    count = std::min(count, *write_budget_);
    *write_budget_ -= count;
  }
  if (count == 0 && !from.empty()) {
    return {0, ENOSPC};
  }
  const auto start = static_cast<std::size_t>(offset);
  if (start + count > bytes_.size()) {
    bytes_.resize(start + count);
  }
  std::copy_n(from.begin(), count, bytes_.begin() + static_cast<std::ptrdiff_t>(start));
  return {static_cast<std::int64_t>(count), 0};
}

// Memory is the medium: what was written is there already.
SysResult MemoryFileSystem::Flush(int handle) {
  return IsOpenHandle(handle) ? SysResult{} : SysResult{0, EBADF};
}

void MemoryFileSystem::Close(int handle) {
  if (IsOpenHandle(handle)) {
    --open_handles_;
  }
}

} // namespace dockward::fuzzing
