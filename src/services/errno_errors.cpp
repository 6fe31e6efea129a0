/*
 * Translates errno values into the program's error numbers and tells which of them are refusals of
 * access. Both public functions go through the same lookup in one constant table, so an errno's
 * number and its refusal flag stand in one row and cannot drift apart. No state is kept between
 * calls, and each function settles for itself what an errno without a row means.
 */
#include "services/errno_errors.h"

#include <array>
#include <cerrno>

#include "services/error.h"

namespace dockward {

namespace {

struct ErrnoErrors {
  int errno_value;
  // Differs from on_write only for EIO, which gives 57 here and 25 for a write.
  int on_open_or_read;
  int on_write;
  // True lets an open go on to a lesser access. With EROFS, for example, reading may still work
  // where writing is refused; with ENOENT, less access would not help.
  bool access_refusal;
};

// A lock held by another program and a write-protected medium both count as refusals that
// less access may get past; what is left after the last try is reported.
constexpr std::array<ErrnoErrors, 20> kErrnoErrors{{
    {ENOENT, errors::kFileNotFound, errors::kFileNotFound, false},
    {ENOTDIR, errors::kPathNotFound, errors::kPathNotFound, false},
    {EACCES, errors::kPathFileAccess, errors::kPathFileAccess, true},
    {EPERM, errors::kPathFileAccess, errors::kPathFileAccess, true},
    {EROFS, errors::kPermissionDenied, errors::kPermissionDenied, true},
    {EAGAIN, errors::kPermissionDenied, errors::kPermissionDenied, true},
    {ETXTBSY, errors::kPermissionDenied, errors::kPermissionDenied, true},
    {ENOLCK, errors::kPermissionDenied, errors::kPermissionDenied, false},
    {ENOSPC, errors::kDiskFull, errors::kDiskFull, false},
    {EDQUOT, errors::kDiskFull, errors::kDiskFull, false},
    {EFBIG, errors::kDiskFull, errors::kDiskFull, false},
    {EIO, errors::kDeviceIoError, errors::kDeviceFault, false},
    {ENXIO, errors::kDeviceUnavailable, errors::kDeviceUnavailable, false},
    {ENODEV, errors::kDeviceUnavailable, errors::kDeviceUnavailable, false},
    {ENOMEDIUM, errors::kDiskNotReady, errors::kDiskNotReady, false},
    {EMEDIUMTYPE, errors::kDiskMediaError, errors::kDiskMediaError, false},
    {EMFILE, errors::kPathFileAccess, errors::kPathFileAccess, false},
    {ENFILE, errors::kPathFileAccess, errors::kPathFileAccess, false},
    {EINVAL, errors::kBadRecordNumber, errors::kBadRecordNumber, false},
    {ESPIPE, errors::kBadRecordNumber, errors::kBadRecordNumber, false},
}};

// The result points into the constant table, so it stays valid and nobody frees it; null means
// that the errno has no row.
const ErrnoErrors* FindErrno(int errno_value) {
  for (const ErrnoErrors& entry : kErrnoErrors) {
    if (entry.errno_value == errno_value) {
      return &entry;
    }
  }
  return nullptr;
}

} // namespace

int ErrorFromErrno(int errno_value, FileOperation operation) {
  const ErrnoErrors* entry = FindErrno(errno_value);
  if (entry == nullptr) {
    // An errno without a row still gives a nonzero number, 75, so that the failure cannot pass for
    // success.
    return errors::kPathFileAccess;
  }
  return operation == FileOperation::kWrite ? entry->on_write : entry->on_open_or_read;
}

bool IsAccessRefusal(int errno_value) {
  const ErrnoErrors* entry = FindErrno(errno_value);
  // The null test must come first; an unlisted errno counts as no refusal.
  return entry != nullptr && entry->access_refusal;
}

} // namespace dockward
