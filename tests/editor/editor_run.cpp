#include "editor/editor_run.h"

#include "datafile/port_record.h"
#include "editor/command_prompt.h"
#include "editor/record_screen.h"
#include "editor/session.h"
#include "services/console.h"
#include "services/data_file.h"
#include "services/error.h"
#include "services/keyboard.h"
#include "services/line_input.h"
#include "services/posix_platform.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "support/working_directory.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dockward {

namespace {

// The real file system, with every write logged.
class WriteRecorder final : public FileSystem {
public:
  explicit WriteRecorder(std::vector<FieldWrite>& writes) : writes_(writes) {}

  SysResult Open(const std::string& name, FileAccess access) override {
    return real_.Open(name, access);
  }
  std::vector<std::string> ListCurrentDirectory() override { return real_.ListCurrentDirectory(); }
  SysResult ReadAt(int handle, std::span<std::uint8_t> into, std::int64_t offset) override {
    return real_.ReadAt(handle, into, offset);
  }
  SysResult WriteAt(int handle, std::span<const std::uint8_t> from, std::int64_t offset) override {
    writes_.push_back({static_cast<std::size_t>(offset) + 1, from.size()});
    return real_.WriteAt(handle, from, offset);
  }
  void Close(int handle) override { real_.Close(handle); }

private:
  PosixFileSystem real_;
  std::vector<FieldWrite>& writes_;
};

} // namespace

void PrintTo(const FieldWrite& write, std::ostream* os) {
  *os << "{" << write.position << ", " << write.width << "}";
}

EditorRun RunEditor(const testing::DataFileBuilder& file, std::int16_t port,
                    std::string_view typed) {
  testing::TempDir dir;
  testing::WorkingDirectory cwd(dir.Path());
  const std::string path = dir.File("cxdata.dat");
  file.WriteTo(path);

  EditorRun run;
  run.before = testing::ReadFileBytes(path);
  WriteRecorder files(run.writes);
  DataFile data_file = OpenDataFile(files);
  testing::FakeStream standard{std::string(typed)};
  {
    Console console(standard);
    Keyboard keyboard(standard);
    LineInput input{&console, nullptr, &keyboard};
    Session session{&data_file, &console, &input, port, false};
    try {
      while (!session.quit) {
        const PortRecord record = LoadPortRecord(data_file, console, port);
        ShowRecordScreen(console, record);
        DispatchCommand(session, record, ReadCommandKey(session));
      }
    } catch (const RunError& error) {
      run.error = error.Number();
    }
  }
  CloseAllFiles(data_file);
  run.output = standard.Written();
  run.unread = standard.Unread();
  run.after = testing::ReadFileBytes(path);
  return run;
}

std::string LastLineStartingWith(std::string_view output, std::string_view prefix) {
  std::string found;
  std::size_t start = 0;
  while (start < output.size()) {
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
