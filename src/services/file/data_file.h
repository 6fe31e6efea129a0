#pragma once

// The program's only access to the data file: opened once, read and written one field at a
// time at 1-based positions, with nothing buffered.

#include "services/platform/platform.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dockward {

inline constexpr std::string_view kDataFileName = "cxdata.dat";

struct DataFile {
  FileSystem* files = nullptr;
  int handle = -1;
  FileAccess access = FileAccess::kReadWrite;
  // As it stands in the directory, whatever the case of its letters.
  std::string name;
  // The file's own name, reached through any symlinks: what is kept beside the file is named
  // after it, so that every name of the file finds the same.
  std::string resolved_name;
  bool IsOpen() const { return handle >= 0; }
};

// Opens the existing data file of the current directory, whatever the case of its name,
// for reading and writing, else writing only, else reading only; never creates it.
DataFile OpenDataFile(FileSystem& files);

// One positioned read; what lies beyond the end of the file reads as zero bytes.
void GetField(DataFile& file, std::int32_t position, std::span<std::uint8_t> field);
// One positioned write, on the medium when it returns; a write that stores fewer bytes, or a
// medium found full, closes the file and raises 61.
void PutField(DataFile& file, std::int32_t position, std::span<const std::uint8_t> field);

// The same without bringing the field to the medium, for a program that writes many fields
// and then brings them there at once with TryFlushDataFile. Each gives the error number
// instead of raising it, 0 when done, and leaves the file open: such a program puts back what
// it wrote before it raises the failure.
int TryWriteField(DataFile& file, std::int32_t position, std::span<const std::uint8_t> field);
int TryFlushDataFile(DataFile& file);

void CloseDataFile(DataFile& file);

} // namespace dockward
