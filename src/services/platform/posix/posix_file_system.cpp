#include "services/platform/posix/posix_platform.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace dockward {

namespace {

constexpr std::array<int, 3> kOpenFlags = {O_RDWR, O_WRONLY, O_RDONLY};

// One call on the file; made again only when a signal interrupted it before it did anything,
// so that an interruption is never reported as a failure of the file.
template <typename Call> SysResult CallOnce(Call call) {
  while (true) {
    const ssize_t count = call();
    if (count >= 0) {
      return {count, 0};
    }
    if (errno != EINTR) {
      return {0, errno};
    }
  }
}

// Brings the entries of a directory, the files created and removed in it, to the medium. A
// file system that can't synchronise a directory (EINVAL) keeps its names some other way.
SysResult SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return {0, errno};
  }
  const SysResult synced = CallOnce([&] { return ::fsync(fd); });
  ::close(fd);
  return synced.error == EINVAL ? SysResult{} : synced;
}

// Never through a symlink: a program an operator runs as root must not write where another
// user's link points.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
constexpr mode_t kReadWriteForAll = 0666;

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) {
    return FileKind::kRegular;
  }
  if (S_ISLNK(mode)) {
    return FileKind::kSymlink;
  }
  if (S_ISFIFO(mode)) {
    return FileKind::kFifo;
  }
  if (S_ISDIR(mode)) {
    return FileKind::kDirectory;
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return FileKind::kDevice;
  }
  return FileKind::kOther;
}

// The directory that holds a file of that name, with its slash: "." for a name without one.
std::string DirectoryOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? "." : name.substr(0, slash + 1);
}

} // namespace

SysResult PosixFileSystem::Open(const std::string& name, FileAccess access) {
  const int flags = kOpenFlags[static_cast<std::size_t>(access)] | O_CLOEXEC | O_NOCTTY;
  const int fd = ::open(name.c_str(), flags);
  if (fd < 0) {
    return {0, errno};
  }
  return {fd, 0};
}

// A new name reaches the medium with its directory: until that directory is synchronised, a
// crash may take the file away however well its own data was brought there. Whatever has the
// name already, a link too, refuses the creation: nothing is followed, truncated or waited on.
SysResult PosixFileSystem::CreateExclusiveAndFlushDirectory(const std::string& name) {
  const int fd = ::open(name.c_str(), kCreateFlags, kReadWriteForAll);
  if (fd < 0) {
    return {0, errno};
  }
  const SysResult synced = SyncDirectory(DirectoryOf(name));
  if (synced.Failed()) {
    ::close(fd);
    return synced;
  }
  return {fd, 0};
}

SysResult PosixFileSystem::ChangeDirectory(const std::string& directory) {
  return ::chdir(directory.c_str()) == 0 ? SysResult{} : SysResult{0, errno};
}

std::vector<std::string> PosixFileSystem::ListCurrentDirectory() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

SysResult PosixFileSystem::ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) {
  return CallOnce([&] { return ::pread(handle, into.data(), into.size(), offset); });
}

SysResult PosixFileSystem::WriteAt(int handle, std::span<const std::uint8_t> from,
                                   std::int64_t offset) {
  return CallOnce([&] { return ::pwrite(handle, from.data(), from.size(), offset); });
}

// The data of the file is enough: its times and other attributes may reach the medium later.
SysResult PosixFileSystem::Flush(int handle) {
  return CallOnce([&] { return ::fdatasync(handle); });
}

void PosixFileSystem::Close(int handle) {
  ::close(handle);
}

SysResult PosixFileSystem::CreateExclusive(const std::string& name) {
  const int fd = ::open(name.c_str(), kCreateFlags, kReadWriteForAll);
  if (fd < 0) {
    return {0, errno};
  }
  return {fd, 0};
}

// Looked at before it is opened, so that a device is never opened at all; what is opened is
// looked at again, since another name may have been put there in between.
OpenedRegularFile PosixFileSystem::OpenRegularForReading(const std::string& name) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0) {
    return {{0, errno}, FileKind::kNothing};
  }
  if (!S_ISREG(status.st_mode)) {
    return {{}, KindOf(status.st_mode)};
  }
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return errno == ELOOP ? OpenedRegularFile{{}, FileKind::kSymlink}
                          : OpenedRegularFile{{0, errno}, FileKind::kNothing};
  }
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const FileKind kind = KindOf(status.st_mode);
    ::close(fd);
    return {{}, kind};
  }
  return {{fd, 0}, FileKind::kRegular};
}

SysResult PosixFileSystem::Remove(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? SysResult{} : SysResult{0, errno};
}

// A file's new entry, or the lack of a removed one, survives a crash only once the directory
// itself is on the medium.
SysResult PosixFileSystem::FlushDirectory(const std::string& name) {
  return SyncDirectory(DirectoryOf(name));
}

std::optional<FileIdentity> PosixFileSystem::IdentityOf(int handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> PosixFileSystem::IdentityOfName(const std::string& name) {
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::string PosixFileSystem::ResolvedName(const std::string& name) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
    return name;
  }
  char* const resolved = ::realpath(name.c_str(), nullptr);
  if (resolved == nullptr) {
    return name;
  }
  std::string path(resolved);
  std::free(resolved);
  return path;
}

std::optional<std::uint64_t> PosixFileSystem::LinkCount(int handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(status.st_nlink);
}

bool PosixFileSystem::IsNameTaken(int error) const {
  return error == EEXIST;
}

FileFailure PosixFileSystem::Failure(int error, FileOperation operation) const {
  return ErrnoFailure(error, operation);
}

} // namespace dockward
