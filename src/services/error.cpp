/*
 * Throws the numbered errors, holds the number of the one being handled and supplies the message
 * texts. Raising an error leaves the held number alone: whoever handles the error sets it through
 * SetCurrentError and puts it back to 0.
 */
#include "services/error.h"

#include <array>
#include <utility>

namespace dockward {

namespace {

int current_error = 0;

constexpr std::array<std::pair<int, std::string_view>, 15> kErrorMessages{{
    {errors::kIllegalFunctionCall, "Illegal function call"},
    {errors::kOverflow, "Overflow"},
    {errors::kTypeMismatch, "Type mismatch"},
    {errors::kDeviceFault, "Device fault"},
    {errors::kFileNotFound, "File not found"},
    {errors::kDeviceIoError, "Device I/O error"},
    {errors::kDiskFull, "Disk full"},
    {errors::kInputPastEnd, "Input past end of file"},
    {errors::kBadRecordNumber, "Bad record number"},
    {errors::kDeviceUnavailable, "Device unavailable"},
    {errors::kPermissionDenied, "Permission denied"},
    {errors::kDiskNotReady, "Disk not ready"},
    {errors::kDiskMediaError, "Disk-media error"},
    {errors::kPathFileAccess, "Path/File access error"},
    {errors::kPathNotFound, "Path not found"},
}};

} // namespace

const char* RunError::what() const noexcept {
  // data() serves as a C string only because every text ErrorMessages returns is a whole,
  // null-terminated literal; a text built at run time or cut from a longer one would break this.
  return ErrorMessages(number_).data();
}

void RaiseError(int number) {
  RaiseError(number, {});
}

void RaiseError(int number, std::string detail) {
  // Both ends are valid: 1 and 255 pass unchanged, while 0 and 256 become 5.
  if (number < 1 || number > 255) {
    number = errors::kIllegalFunctionCall;
  }
  throw RunError(number, std::move(detail));
}

void RaiseFileError(int number, std::string file) {
  if (number < 1 || number > 255) {
    number = errors::kIllegalFunctionCall;
  }
  throw RunError(number, {}, std::move(file));
}

int CurrentError() {
  return current_error;
}

void SetCurrentError(int number) {
  current_error = number;
}

std::string_view ErrorMessages(int number) {
  for (const auto& [code, text] : kErrorMessages) {
    if (code == number) {
      return text;
    }
  }
  // Numbers can be valid and still end here, such as 200, which has no row.
  return "Unprintable error";
}

} // namespace dockward
