/*
 * Plays a typed script through the edit loop on a data file in a temporary directory. One
 * in-memory stream serves as input and output, and a RunError becomes a number in the result, so
 * that tests can compare it. The output, unread input, file bytes and list of writes are gathered
 * after the file is closed.
 */
#include "editor/editor_run.h"

#include "editor/edit_loop.h"
#include "editor/session.h"
#include "services/console/console.h"
#include "services/error.h"
#include "services/file/data_file.h"
#include "services/input/keyboard.h"
#include "services/input/line_reader.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/test_file_system.h"
#include "support/working_directory.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dockward {

EditorRun RunEditor(const test::DataFileBuilder& file, std::int16_t port, std::string_view typed) {
  test::TempDir dir;
  // OpenDataFile is given no path, so the working directory must already be the one that holds the
  // file.
  test::WorkingDirectory cwd(dir.Path());
  const std::string path = dir.File("cxdata.dat");
  file.WriteTo(path);

  EditorRun run;
  run.before = test::ReadFileBytes(path);
  test::TestFileSystem files;
  DataFile data_file = OpenDataFile(files);
  test::FakeStream standard{std::string(typed)};
  {
    Console console(standard);
    Keyboard keyboard(standard);
    LineReader input{&console, nullptr, &keyboard};
    Session session{&data_file, &console, &input, port, false};
    try {
      RunEditLoop(session);
    } catch (const RunError& error) {
      run.error = error.Number();
    }
  }
  CloseDataFile(data_file);
  run.output = standard.Written();
  run.unread = standard.Unread();
  run.after = test::ReadFileBytes(path);
  run.writes = files.writes;
  return run;
}

std::string LastLineStartingWith(std::string_view output, std::string_view prefix) {
  std::string found;
  std::size_t start = 0;
  while (start < output.size()) {
    // Without a further line end, find returns npos and min cuts it to the size, so an unfinished
    // last line is examined too.
    const std::size_t end = std::min(output.find("\r\n", start), output.size());
    const std::string_view line = output.substr(start, end - start);
    if (line.starts_with(prefix)) {
      found = line;
    }
    start = end + 2;
  }
  return found;
}

} // namespace dockward
