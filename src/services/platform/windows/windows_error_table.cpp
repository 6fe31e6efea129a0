#include "services/platform/windows/windows_error_table.h"

#include "services/error.h"
#include "services/platform/error_code_table.h"

#include <array>

namespace dockward {

namespace {

using namespace errors;

// The Windows error codes, by the names of the Windows headers.
constexpr int kErrorInvalidFunction = 1;
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorPathNotFound = 3;
constexpr int kErrorTooManyOpenFiles = 4;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidDrive = 15;
constexpr int kErrorWriteProtect = 19;
constexpr int kErrorBadUnit = 20;
constexpr int kErrorNotReady = 21;
constexpr int kErrorCrc = 23;
constexpr int kErrorSeek = 25;
constexpr int kErrorNotDosDisk = 26;
constexpr int kErrorSectorNotFound = 27;
constexpr int kErrorWriteFault = 29;
constexpr int kErrorReadFault = 30;
constexpr int kErrorGenFailure = 31;
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorLockViolation = 33;
constexpr int kErrorHandleDiskFull = 39;
constexpr int kErrorDevNotExist = 55;
constexpr int kErrorDiskFull = 112;
constexpr int kErrorUnrecognizedMedia = 1785;

// A plain refusal, another program's sharing mode or lock and a write-protected medium are
// refusals that less access may get past; what is left after the last try is reported. A code
// not named here is "Path/File access error", as too many open files is. A flush fails like a
// write, but for a file that can't be flushed because of what it is (a device whose driver
// knows no flush): that is no failure, 0.
constexpr std::array<ErrorCodeMeaning, 22> kWindowsMeanings{{
    {kErrorFileNotFound, kFileNotFound, kFileNotFound, kFileNotFound, kFileNotFound, false},
    {kErrorPathNotFound, kPathNotFound, kPathNotFound, kPathNotFound, kPathNotFound, false},
    {kErrorAccessDenied, kPathFileAccess, kPathFileAccess, kPathFileAccess, kPathFileAccess, true},
    {kErrorSharingViolation, kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied, true},
    {kErrorLockViolation, kPermissionDenied, kPermissionDenied, kPermissionDenied,
     kPermissionDenied, true},
    {kErrorWriteProtect, kPermissionDenied, kPermissionDenied, kPermissionDenied, kPermissionDenied,
     true},
    {kErrorNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, kDiskNotReady, false},
    {kErrorNotDosDisk, kDiskMediaError, kDiskMediaError, kDiskMediaError, kDiskMediaError, false},
    {kErrorUnrecognizedMedia, kDiskMediaError, kDiskMediaError, kDiskMediaError, kDiskMediaError,
     false},
    {kErrorBadUnit, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
     false},
    {kErrorDevNotExist, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
     kDeviceUnavailable, false},
    {kErrorInvalidDrive, kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable,
     kDeviceUnavailable, false},
    {kErrorWriteFault, kDeviceFault, kDeviceFault, kDeviceFault, kDeviceFault, false},
    {kErrorReadFault, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError, false},
    {kErrorCrc, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError, false},
    {kErrorSeek, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError, false},
    {kErrorSectorNotFound, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError, false},
    {kErrorGenFailure, kDeviceIoError, kDeviceIoError, kDeviceIoError, kDeviceIoError, false},
    {kErrorHandleDiskFull, kDiskFull, kDiskFull, kDiskFull, kDiskFull, false},
    {kErrorDiskFull, kDiskFull, kDiskFull, kDiskFull, kDiskFull, false},
    {kErrorTooManyOpenFiles, kPathFileAccess, kPathFileAccess, kPathFileAccess, kPathFileAccess,
     false},
    {kErrorInvalidFunction, kPathFileAccess, kPathFileAccess, kPathFileAccess, 0, false},
}};

} // namespace

FileFailure WindowsFailure(int error_code, FileOperation operation) {
  return FailureIn(kWindowsMeanings, error_code, operation);
}

} // namespace dockward
