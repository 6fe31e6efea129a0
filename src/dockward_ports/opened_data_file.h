#pragma once

#include "services/file/data_file.h"
#include "services/platform/platform.h"

namespace dockward::ports {

// The data file of the current directory, opened exactly as dockward opens it (whatever the
// case of its name, with the same fall-backs of access, never created) and closed when the
// subcommand is done with it.
class OpenedDataFile {
public:
  explicit OpenedDataFile(FileSystem& files) : file_(OpenDataFile(files)) {}
  OpenedDataFile(const OpenedDataFile&) = delete;
  OpenedDataFile& operator=(const OpenedDataFile&) = delete;
  ~OpenedDataFile() { CloseDataFile(file_); }

  DataFile& File() { return file_; }

private:
  DataFile file_;
};

} // namespace dockward::ports
