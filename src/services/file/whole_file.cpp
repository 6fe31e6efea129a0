/*
 * Repeats positioned writes until all bytes are stored, then flushes, and leaves closing the
 * handle to the caller, also after a failure.
 */
#include "services/file/whole_file.h"

#include "services/error.h"

#include <cstddef>

namespace dockward {

int WriteWholeFile(FileSystem& files, int handle, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const SysResult written =
        files.WriteAt(handle, bytes.subspan(done), static_cast<std::int64_t>(done));
    if (written.Failed()) {
      return files.Failure(written.error, FileOperation::kWrite).error_number;
    }
    // Without this test, done would stand still and the loop would never end.
    if (written.value == 0) {
      return errors::kDiskFull;
    }
    // A short write is continued: if 4 of 10 bytes were stored, the next write takes the other 6
    // at offset 4.
    done += static_cast<std::size_t>(written.value);
  }
  const SysResult flushed = files.Flush(handle);
  return flushed.Failed() ? files.Failure(flushed.error, FileOperation::kFlush).error_number : 0;
}

} // namespace dockward
