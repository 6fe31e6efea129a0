#include "services/file/data_file.h"

#include "services/conversion/text.h"
#include "services/error.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace dockward {

namespace {

constexpr std::array<FileAccess, 3> kAccessFallbacks = {
    FileAccess::kReadWrite, FileAccess::kWriteOnly, FileAccess::kReadOnly};

// The name as it stands in the directory: "cxdata.dat" itself when there is one, else
// "CXDATA.DAT", else the first other spelling in name order.
std::string FindDataFileName(FileSystem& files) {
  std::vector<std::string> matches;
  std::string wanted = UpperCase(kDataFileName);
  for (std::string& name : files.ListCurrentDirectory()) {
    if (UpperCase(name) == wanted) {
      matches.push_back(std::move(name));
    }
  }
  if (std::find(matches.begin(), matches.end(), wanted) != matches.end()) {
    return wanted;
  }
  if (matches.empty()) {
    return std::string(kDataFileName);
  }
  return *std::min_element(matches.begin(), matches.end());
}

// The 0-based offset of a position in the open file: a bad position fails before a closed file.
std::int64_t OffsetInOpenFile(const DataFile& file, std::int32_t position) {
  if (position < 1) {
    RaiseFileError(errors::kBadRecordNumber, file.name);
  }
  if (!file.IsOpen()) {
    RaiseFileError(errors::kPathFileAccess, file.name);
  }
  return static_cast<std::int64_t>(position) - 1;
}

// The error number of a write, 0 once the bytes have reached the system.
int Write(DataFile& file, std::span<const std::uint8_t> field, std::int64_t offset) {
  const SysResult written = file.files->WriteAt(file.handle, field, offset);
  if (written.Failed()) {
    return file.files->Failure(written.error, FileOperation::kWrite).error_number;
  }
  return static_cast<std::size_t>(written.value) < field.size() ? errors::kDiskFull : 0;
}

// The error number of bringing what was written to the medium, 0 once it is there.
int Flush(DataFile& file) {
  const SysResult flushed = file.files->Flush(file.handle);
  return flushed.Failed() ? file.files->Failure(flushed.error, FileOperation::kFlush).error_number
                          : 0;
}

// An edit counts as done only once its field is on the medium, so that a fault the system
// reports late is shown instead of lost.
int WriteAndFlush(DataFile& file, std::span<const std::uint8_t> field, std::int64_t offset) {
  const int error = Write(file, field, offset);
  return error != 0 ? error : Flush(file);
}

// A failed write ends the file's use; a medium found full closes it at once.
void RaiseWriteError(DataFile& file, int error) {
  if (error == errors::kDiskFull) {
    CloseDataFile(file);
  }
  RaiseFileError(error, file.name);
}

} // namespace

DataFile OpenDataFile(FileSystem& files) {
  std::string name(kDataFileName);
  SysResult opened = files.Open(name, FileAccess::kReadWrite);
  if (opened.Failed() &&
      files.Failure(opened.error, FileOperation::kOpen).error_number == errors::kFileNotFound) {
    name = FindDataFileName(files);
  }
  FileFailure failure;
  for (FileAccess access : kAccessFallbacks) {
    if (name != kDataFileName || access != FileAccess::kReadWrite) {
      opened = files.Open(name, access);
    }
    if (!opened.Failed()) {
      return DataFile{&files, static_cast<int>(opened.value), access, name,
                      files.ResolvedName(name)};
    }
    failure = files.Failure(opened.error, FileOperation::kOpen);
    if (!failure.access_refusal) {
      break;
    }
  }
  RaiseFileError(failure.error_number, name);
}

void GetField(DataFile& file, std::int32_t position, std::span<std::uint8_t> field) {
  const std::int64_t offset = OffsetInOpenFile(file, position);
  const SysResult read = file.files->ReadAt(file.handle, field, offset);
  if (read.Failed()) {
    RaiseFileError(file.files->Failure(read.error, FileOperation::kRead).error_number, file.name);
  }
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(read.value), field.end(), std::uint8_t{0});
}

void PutField(DataFile& file, std::int32_t position, std::span<const std::uint8_t> field) {
  const std::int64_t offset = OffsetInOpenFile(file, position);
  if (const int error = WriteAndFlush(file, field, offset); error != 0) {
    RaiseWriteError(file, error);
  }
}

int TryWriteField(DataFile& file, std::int32_t position, std::span<const std::uint8_t> field) {
  if (position < 1) {
    return errors::kBadRecordNumber;
  }
  if (!file.IsOpen()) {
    return errors::kPathFileAccess;
  }
  return Write(file, field, static_cast<std::int64_t>(position) - 1);
}

int TryFlushDataFile(DataFile& file) {
  return file.IsOpen() ? Flush(file) : errors::kPathFileAccess;
}

void CloseDataFile(DataFile& file) {
  if (!file.IsOpen()) {
    return;
  }
  file.files->Close(file.handle);
  file.handle = -1;
}

} // namespace dockward
