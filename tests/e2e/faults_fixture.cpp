/*
 * Builds the command for each run, optionally behind a privilege-dropping prefix, feeds a script
 * through pipes, and gives tests helpers to cut up the output and to predict the bytes of the data
 * file. A piped run goes from the command builder through the screen object, which holds the
 * process, to a status and the captured output. The switch to the unprivileged user is a flag that
 * the command builder reads, so it must be set before a command is built. The byte helpers keep an
 * in-memory image in step with the file, using positions that count from 1.
 */
#include "e2e/faults_fixture.h"

#include "support/text_count.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace dockward::test::faults {

namespace {

// The user and group "nobody": no file of the tests belongs to them.
constexpr const char* kUnprivilegedId = "65534";
constexpr int kRunLimitMs = 10000;

// These words go in front of a command, which setpriv then executes. Clearing the supplementary
// groups matters because root's groups could otherwise still grant access to a file.
std::vector<std::string> UnprivilegedPrefix() {
  return {"setpriv", std::string("--reuid=") + kUnprivilegedId,
          std::string("--regid=") + kUnprivilegedId, "--clear-groups"};
}

// Whether this test may start programs as the unprivileged user.
bool CanDropPrivileges() {
  std::string command;
  for (const std::string& word : UnprivilegedPrefix()) {
    command += word + " ";
  }
  // Exits with 0 only if setpriv exists and may change the ids, so a trial run of "true" answers
  // both questions.
  return std::system((command + "true 2>/dev/null").c_str()) == 0;
}

std::string EntryDescription(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  // The status of the link itself, not of its target, so a dangling link is still listed as a
  // link.
  const auto status = entry.symlink_status();
  if (std::filesystem::is_symlink(status)) {
    return name + " -> " + std::filesystem::read_symlink(entry.path()).string();
  }
  if (std::filesystem::is_directory(status)) {
    return name + "/";
  }
  if (std::filesystem::is_regular_file(status)) {
    return name + " " + std::to_string(entry.file_size()) + " bytes";
  }
  return name + " (other)";
}

} // namespace

PortFields SomePort() {
  PortFields port;
  port.name = "Alpha";
  port.last_ship = "Old Ship";
  port.on_hand = {100, 200, 300};
  port.production = {50, 60, 70};
  port.price_change = {10, -20, 30};
  return port;
}

PtyProgram FaultsTest::Dockward(std::vector<std::string> arguments) const {
  std::vector<std::string> argv;
  if (unprivileged_) {
    argv = UnprivilegedPrefix();
  }
  argv.emplace_back(DOCKWARD_BINARY);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  PtyProgram program(std::move(argv));
  program.working_directory = dir_.Path();
  return program;
}

void FaultsTest::StartPiped(PtyProgram program) {
  program.stdin_from = Redirection::Pipe();
  program.stdout_to = Redirection::Pipe();
  screen_.Start(program);
}

FaultRun FaultsTest::Run(PtyProgram program, std::string_view script) {
  StartPiped(std::move(program));
  screen_.WriteStdin(script);
  // Closing the pipe gives a program that reads past the script an end of input instead of a wait
  // for more.
  screen_.CloseStdin();
  FaultRun run;
  run.status = screen_.WaitForExit(kRunLimitMs);
  run.output = screen_.CapturedStdout();
  return run;
}

bool FaultsTest::RunUnprivileged() {
  // Any user but root is already bound by file modes, so nothing has to be dropped.
  if (geteuid() != 0) {
    return true;
  }
  if (!CanDropPrivileges()) {
    return false;
  }
  // The user must reach the data file through the test's directory.
  if (chmod(dir_.Path().c_str(), 0755) != 0) {
    throw std::runtime_error("cannot open " + dir_.Path() + " to other users");
  }
  unprivileged_ = true;
  return true;
}

// Only the pauses count towards max_ms, so time spent in condition comes on top. It is tested
// before the first pause, and a program that ends stops the wait early.
bool WaitUntilHolds(PtyScreen& screen, const std::function<bool()>& condition, int max_ms) {
  constexpr int kStepMs = 10;
  for (int waited = 0; !condition(); waited += kStepMs) {
    if (waited >= max_ms || !screen.Running()) {
      // Output that came before the end may still make it true.
      screen.WaitForSettle();
      return condition();
    }
    screen.Pause(kStepMs);
  }
  return true;
}

bool WaitForPrompt(PtyScreen& screen, int count) {
  return WaitUntilHolds(screen, [&] {
    // Adding both counts lets one wait serve terminal and piped runs alike.
    return CountOf(screen.TerminalOutput(), kPromptStart) +
               CountOf(screen.CapturedStdout(), kPromptStart) >=
           count;
  });
}

// For pass 2 the loop skips one prompt and the text runs up to the second. Too few prompts before
// the pass give an empty string; no prompt after it gives everything to the end.
std::string RecordScreenOfPass(const std::string& output, int pass) {
  std::size_t start = 0;
  for (int before = 1; before < pass; ++before) {
    const std::size_t prompt = output.find(kPrompt, start);
    if (prompt == std::string::npos) {
      return {};
    }
    start = prompt + kPrompt.size();
  }
  const std::size_t end = output.find(kPrompt, start);
  return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string NameAsShown(std::string_view name) {
  std::string shown(name);
  shown.resize(layout::kPortName.width, ' ');
  return shown;
}

::testing::AssertionResult EndsWithErrorLevel(const std::string& output, int number) {
  const std::regex line("Errorlevel " + std::to_string(number) +
                        " occurred at \\d\\d:\\d\\d:\\d\\d on \\d\\d-\\d\\d-\\d{4}\\.\r\n$");
  if (std::regex_search(output, line)) {
    return ::testing::AssertionSuccess();
  }
  // Guards the unsigned subtraction, which would wrap for output shorter than 160 bytes.
  const std::size_t tail = output.size() > 160 ? output.size() - 160 : 0;
  return ::testing::AssertionFailure()
         << "the output doesn't end with the Errorlevel line of " << number << "; it ends with\n"
         << output.substr(tail);
}

// Low byte first: 400 is 0x0190 and gives 0x90, 0x01; -20 gives 0xEC, 0xFF.
Bytes Int16Bytes(std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  return {static_cast<std::uint8_t>(bits & 0xFFU), static_cast<std::uint8_t>(bits >> 8)};
}

// The name must not exceed the field's width, since the copy is as long as the name.
Bytes WrittenName(std::string_view name) {
  Bytes field(1 + layout::kPortName.width, 0);
  field[0] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), field.begin() + 1);
  return field;
}

// Position 10 with two bytes needs a size of 11 and fills indexes 9 and 10. Any gap before them
// becomes zeros, and the image never shrinks.
void Store(Bytes& image, std::size_t position, const Bytes& bytes) {
  if (image.size() < position - 1 + bytes.size()) {
    image.resize(position - 1 + bytes.size(), 0);
  }
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(position - 1));
}

void WriteAsOtherProgram(int fd, Bytes& image, std::size_t position, const Bytes& bytes) {
  const ssize_t written = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(position - 1));
  if (written != static_cast<ssize_t>(bytes.size())) {
    throw std::runtime_error("the other program's write failed");
  }
  // Updated only after a complete write, so the image doesn't claim bytes the file lacks.
  Store(image, position, bytes);
}

std::vector<std::string> DirectoryListing(const std::string& path) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    entries.push_back(EntryDescription(entry));
  }
  // Directory iteration has no defined order; sorting makes listings from before and after a run
  // comparable.
  std::sort(entries.begin(), entries.end());
  return entries;
}

} // namespace dockward::test::faults
