#pragma once

// The whole run of dockward-ports in a directory of its own, on a file system that logs each
// call and fails where a test asks: ports 5, 6 and 7 hold one sound trading record.

#include "datafile_builder/data_file_builder.h"
#include "dockward_ports/command_line/run.h"
#include "dockward_ports/trading_port.h"
#include "support/captured_script_streams.h"
#include "support/temp_dir.h"
#include "support/test_file_system.h"
#include "support/working_directory.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward::ports {

class PortsRunFixture : public ::testing::Test {
protected:
  void SetUp() override {
    test::DataFileBuilder file;
    for (const int number : {5, 6, 7}) {
      file.SetPort(number, TradingPort());
    }
    file.WriteTo(dir_.File("cxdata.dat"));
    before_ = DataFileBytes();
  }

  int Run(std::vector<const char*> arguments) {
    test::CapturedScriptStreams streams;
    streams.out_error = out_error_;
    const int status = RunPorts(files_, streams, arguments);
    out_ = streams.out;
    err_ = streams.err;
    return status;
  }
  test::Bytes DataFileBytes() const { return test::ReadFileBytes(dir_.File("cxdata.dat")); }

  test::TempDir dir_;
  test::WorkingDirectory cwd_{dir_.Path()};
  test::TestFileSystem files_;
  test::Bytes before_;
  // The errno of every write of standard output (0 for none).
  int out_error_ = 0;
  std::string out_;
  std::string err_;
};

} // namespace dockward::ports
