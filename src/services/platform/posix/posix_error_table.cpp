#include "services/error.h"
#include "services/platform/error_code_table.h"
#include "services/platform/posix/posix_platform.h"

#include <array>
#include <cerrno>

namespace dockward {

namespace {

using namespace errors;

// A lock held by another program and a write-protected medium both count as refusals that
// less access may get past; what is left after the last try is reported. An invalid argument
// or an unseekable file refuses the move to the position of a transfer; on opening it is just
// another refusal. A flush fails like a write, but for a file that can't be flushed because of
// what it is (a device such as /dev/full): that is no failure, 0.
constexpr std::array<ErrorCodeMeaning, 20> kErrnoMeanings{{
    {ENOENT, kFileNotFound, kFileNotFound, kFileNotFound, kFileNotFound, false},
    {ENOTDIR, kPathNotFound, kPathNotFound, kPathNotFound, kPathNotFound, false},
    {EACCES, kPathFileAccess, kPathFileAccess, kPathFileAccess, kPathFileAccess, true},
    {EPERM, kPathFileAccess, kPathFileAccess, kPathFileAccess, kPathFileAccess, true},
    {EROFS, kPermissionDenied, kPermissionDenied, kPermissionDenied, 0, true},
    {EAGAIN, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied, true},
    {ETXTBSY, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied, true},
    {ENOLCK, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied, false},
    {ENOSPC, kDiskFull, kDiskFull, kDiskFull, kDiskFull, false},
    {EDQUOT, kDiskFull, kDiskFull, kDiskFull, kDiskFull, false},
    {EFBIG, kDiskFull, kDiskFull, kDiskFull, kDiskFull, false},
    {EIO, kDeviceIoError, kDeviceIoError, kDeviceFault, kDeviceFault, false},
    {ENXIO, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, false},
    {ENODEV, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, false},
    {ENOMEDIUM, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, false},
    {EMEDIUMTYPE, kDiskMediaError, kDiskMediaError, kDiskMediaError, kDiskMediaError, false},
    {EMFILE, kPathFileAccess, kPathFileAccess, kPathFileAccess, kPathFileAccess, false},
    {ENFILE, kPathFileAccess, kPathFileAccess, kPathFileAccess, kPathFileAccess, false},
    {EINVAL, kPathFileAccess, kBadRecordNumber, kBadRecordNumber, 0, false},
    {ESPIPE, kPathFileAccess, kBadRecordNumber, kBadRecordNumber, kBadRecordNumber, false},
}};

} // namespace

FileFailure ErrnoFailure(int errno_value, FileOperation operation) {
  return FailureIn(kErrnoMeanings, errno_value, operation);
}

} // namespace dockward
