#include "services/platform/windows/windows_error_table.h"
#include "services/platform/windows/windows_platform.h"
#include "services/platform/windows/windows_text.h"

#define WIN32_LEAN_AND_MEAN
#include <array>
#include <limits>
#include <windows.h>

namespace dockward {

namespace {

constexpr std::array<DWORD, 3> kDesiredAccess = {GENERIC_READ | GENERIC_WRITE, GENERIC_WRITE,
                                                 GENERIC_READ};
// The game, or any other program, may go on reading, writing, renaming and deleting the file
// while this one has it open.
constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

SysResult LastError() {
  return {0, static_cast<int>(GetLastError())};
}

// Where a transfer starts; with it, ReadFile and WriteFile need no seek beforehand.
OVERLAPPED AtOffset(std::int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return at;
}

// The program's transfers are at most a few dozen bytes; a larger span is cut to what one call
// can move, which shows as a short transfer.
DWORD TransferSize(std::size_t bytes) {
  return static_cast<DWORD>(std::min<std::size_t>(bytes, std::numeric_limits<DWORD>::max()));
}

} // namespace

SysResult WindowsFileSystem::Open(const std::string& name, FileAccess access) {
  const HANDLE handle =
      CreateFileW(WideText(name).c_str(), kDesiredAccess[static_cast<std::size_t>(access)],
                  kShareEverything, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return LastError();
  }
  return Keep(handle);
}

// NTFS keeps a new name in its own journal: bringing the file's data to the medium is enough.
SysResult WindowsFileSystem::CreateExclusiveAndFlushDirectory(const std::string& name) {
  return CreateExclusive(name);
}

SysResult WindowsFileSystem::ChangeDirectory(const std::string& directory) {
  return SetCurrentDirectoryW(WideText(directory).c_str()) ? SysResult{} : LastError();
}

SysResult WindowsFileSystem::Keep(WindowsHandle handle) {
  for (std::size_t slot = 0; slot < open_.size(); ++slot) {
    if (open_[slot] == nullptr) {
      open_[slot] = handle;
      return {static_cast<std::int64_t>(slot), 0};
    }
  }
  open_.push_back(handle);
  return {static_cast<std::int64_t>(open_.size() - 1), 0};
}

// A reparse point at the name (a symlink, a junction) is the name itself, never followed, and
// makes the creation fail as any file there does.
SysResult WindowsFileSystem::CreateExclusive(const std::string& name) {
  const HANDLE handle =
      CreateFileW(WideText(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return LastError();
  }
  return Keep(handle);
}

// The attributes tell a reparse point and a directory without opening them; what is opened is
// a file on a disk only, not a device or a pipe that took the name.
OpenedRegularFile WindowsFileSystem::OpenRegularForReading(const std::string& name) {
  const std::wstring wide = WideText(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return {LastError(), FileKind::kNothing};
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return {{}, FileKind::kSymlink};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return {{}, FileKind::kDirectory};
  }
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareEverything, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return {LastError(), FileKind::kNothing};
  }
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return {{}, type == FILE_TYPE_PIPE ? FileKind::kFifo : FileKind::kDevice};
  }
  return {Keep(handle), FileKind::kRegular};
}

SysResult WindowsFileSystem::Remove(const std::string& name) {
  return DeleteFileW(WideText(name).c_str()) ? SysResult{} : LastError();
}

// NTFS keeps its directories in its own journal: an entry made or removed is not lost in a
// crash once the file's data has been flushed, and a directory has no data of its own to flush.
SysResult WindowsFileSystem::FlushDirectory(const std::string&) {
  return {};
}

std::optional<FileIdentity> WindowsFileSystem::IdentityOf(int handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(HandleOf(handle), &information)) {
    return std::nullopt;
  }
  constexpr int kHighShift = 32;
  return FileIdentity{information.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(information.nFileIndexHigh) << kHighShift) |
                          information.nFileIndexLow};
}

// Opened without any access, which reads the identity of a file that another program holds in
// whatever way; a directory opens so only with backup semantics.
std::optional<FileIdentity> WindowsFileSystem::IdentityOfName(const std::string& name) {
  const HANDLE handle = CreateFileW(WideText(name).c_str(), 0, kShareEverything, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  const SysResult kept = Keep(handle);
  const std::optional<FileIdentity> identity = IdentityOf(static_cast<int>(kept.value));
  Close(static_cast<int>(kept.value));
  return identity;
}

// Asked again and again within the wait, since LockFileEx itself waits without an end.
SysResult WindowsFileSystem::Lock(int handle, int wait_ms) {
  constexpr DWORD kRetryMilliseconds = 10;
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(wait_ms);
  while (true) {
    OVERLAPPED at = AtOffset(kWritersLockOffset);
    if (LockFileEx(HandleOf(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   static_cast<DWORD>(kWritersLockLength), 0, &at)) {
      return {1, 0};
    }
    if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) {
      return LastError();
    }
    if (GetTickCount64() >= deadline) {
      return {};
    }
    ::Sleep(kRetryMilliseconds);
  }
}

void WindowsFileSystem::Unlock(int handle) {
  OVERLAPPED at = AtOffset(kWritersLockOffset);
  UnlockFileEx(HandleOf(handle), 0, static_cast<DWORD>(kWritersLockLength), 0, &at);
}

std::vector<std::string> WindowsFileSystem::ListCurrentDirectory() {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      FindFirstFileExW(L"*", FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    names.push_back(Utf8Text(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// A read that starts at or past the end of the file is no failure: nothing arrives.
SysResult WindowsFileSystem::ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) {
  OVERLAPPED at = AtOffset(offset);
  DWORD count = 0;
  if (!ReadFile(HandleOf(handle), into.data(), TransferSize(into.size()), &count, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? SysResult{} : LastError();
  }
  return {count, 0};
}

SysResult WindowsFileSystem::WriteAt(int handle, std::span<const std::uint8_t> from,
                                     std::int64_t offset) {
  OVERLAPPED at = AtOffset(offset);
  DWORD count = 0;
  if (!WriteFile(HandleOf(handle), from.data(), TransferSize(from.size()), &count, &at)) {
    return LastError();
  }
  return {count, 0};
}

SysResult WindowsFileSystem::Flush(int handle) {
  return FlushFileBuffers(HandleOf(handle)) ? SysResult{} : LastError();
}

void WindowsFileSystem::Close(int handle) {
  const WindowsHandle open = HandleOf(handle);
  if (open == INVALID_HANDLE_VALUE) {
    return;
  }
  CloseHandle(open);
  open_[static_cast<std::size_t>(handle)] = nullptr;
}

// The final path of the file the link reaches, as the system gives it, without the prefix of a
// long path before a drive letter ("\\?\C:\games\cxdata.dat").
std::string WindowsFileSystem::ResolvedName(const std::string& name) {
  const std::wstring wide = WideText(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return name;
  }
  const HANDLE handle = CreateFileW(wide.c_str(), 0, kShareEverything, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return name;
  }
  std::array<wchar_t, 4096> path{};
  const DWORD length =
      GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  CloseHandle(handle);
  if (length == 0 || length >= path.size()) {
    return name;
  }
  std::wstring_view resolved(path.data(), length);
  constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
  if (resolved.starts_with(kLongPathPrefix) && resolved.size() > kLongPathPrefix.size() + 1 &&
      resolved[kLongPathPrefix.size() + 1] == L':') {
    resolved.remove_prefix(kLongPathPrefix.size());
  }
  return Utf8Text(resolved);
}

std::optional<std::uint64_t> WindowsFileSystem::LinkCount(int handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(HandleOf(handle), &information)) {
    return std::nullopt;
  }
  return information.nNumberOfLinks;
}

bool WindowsFileSystem::IsNameTaken(int error) const {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

FileFailure WindowsFileSystem::Failure(int error, FileOperation operation) const {
  return WindowsFailure(error, operation);
}

WindowsHandle WindowsFileSystem::HandleOf(int handle) const {
  const auto slot = static_cast<std::size_t>(handle);
  if (handle < 0 || slot >= open_.size() || open_[slot] == nullptr) {
    return INVALID_HANDLE_VALUE;
  }
  return open_[slot];
}

} // namespace dockward
