/*
 * Runs a program as a child process and hands back its exit status, output and peak memory. A run
 * passes through files in a temporary directory: the input is written before the fork, the child
 * opens the three files as its standard streams and replaces itself with the program, and the
 * parent polls until it can reap the child. Only then is the output read for the result. The
 * fixture's methods differ just in the command and arguments they pass on.
 */
#include "e2e/ports_fixture.h"

#include "e2e/dockward_fixture.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace dockward::test {

namespace {

constexpr auto kLongestRun = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(2);

// Splits on whitespace alone and knows no quoting, so a path with a space in it becomes two words.
std::vector<std::string> WordsOf(const char* command) {
  std::vector<std::string> words;
  std::istringstream stream(command);
  for (std::string word; stream >> word;) {
    words.push_back(word);
  }
  return words;
}

// A file that can't be opened reads as empty text, which a poll relies on when it comes before the
// child has created its error file.
std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Drops a carriage return only right before a line feed: "a\r\r\n" becomes "a\r\n", and a lone one
// stays visible to the test.
std::string WithoutCarriageReturns(std::string text) {
  std::string kept;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      kept += text[i];
    }
  }
  return kept;
}

// In the child: the streams, the directory, a session without a terminal, then the program.
[[noreturn]] void StartChild(const std::vector<std::string>& argv, const std::string& directory,
                             const std::array<std::string, 3>& streams) {
  // Makes the child leader of a process group numbered by its own pid, which the kill of -pid in
  // WaitOrKill depends on.
  setsid();
  const std::array<int, 3> flags = {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC,
                                    O_WRONLY | O_CREAT | O_TRUNC};
  for (int fd = 0; fd < 3; ++fd) {
    const int opened = open(streams[static_cast<std::size_t>(fd)].c_str(),
                            flags[static_cast<std::size_t>(fd)], 0600);
    if (opened < 0 || dup2(opened, fd) < 0) {
      // _exit skips the exit handlers and stream buffers copied from the parent. A failed setup
      // thus shows up as status 127, just like a failed exec.
      _exit(127);
    }
    close(opened);
  }
  // From here on a relative path to the program, too, is resolved against this directory.
  if (chdir(directory.c_str()) != 0) {
    _exit(127);
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& word : argv) {
    args.push_back(const_cast<char*>(word.c_str()));
  }
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

int WaitOrKill(pid_t pid, long& max_resident_kib, const std::string& err_path,
               const ErrWatch& while_running) {
  const auto deadline = std::chrono::steady_clock::now() + kLongestRun;
  int status = 0;
  while (true) {
    rusage usage{};
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    max_resident_kib = usage.ru_maxrss;
    if (done == pid) {
      break;
    }
    if (done < 0 && errno != EINTR) {
      throw std::runtime_error("waitpid failed");
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end within a minute and was killed";
      return -1;
    }
    // Runs on the caller's thread between polls and gets the whole text so far each time. What is
    // written just before the end may never reach it, so check the final err for that.
    if (while_running) {
      while_running(WithoutCarriageReturns(ReadText(err_path)));
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  // A death by signal is told as a shell does: SIGKILL, 9, gives 137.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

} // namespace

std::vector<std::string> PortsProgramCommand() {
  const char* command = std::getenv("DOCKWARD_PORTS_E2E_COMMAND");
  return command == nullptr ? std::vector<std::string>{DOCKWARD_PORTS_BINARY} : WordsOf(command);
}

ProgramRun RunRedirected(std::vector<std::string> command,
                         const std::vector<std::string>& arguments, const std::string& directory,
                         std::string_view input, const ErrWatch& while_running) {
  // Kept apart from directory, so that the program under test doesn't find the stream files among
  // its own.
  const TempDir streams_dir;
  const std::array<std::string, 3> streams = {streams_dir.File("in"), streams_dir.File("out"),
                                              streams_dir.File("err")};
  // The temporary stream closes at the end of this statement, so the input is complete before the
  // fork.
  std::ofstream(streams[0], std::ios::binary) << input;
  command.insert(command.end(), arguments.begin(), arguments.end());
  const pid_t pid = fork();
  if (pid < 0) {
    throw std::runtime_error("fork failed");
  }
  if (pid == 0) {
    StartChild(command, directory, streams);
  }
  ProgramRun run;
  run.status = WaitOrKill(pid, run.max_resident_kib, streams[2], while_running);
  run.out_bytes = ReadText(streams[1]);
  run.out = WithoutCarriageReturns(run.out_bytes);
  run.err = WithoutCarriageReturns(ReadText(streams[2]));
  return run;
}

ProgramRun PortsE2eTest::Ports(const std::vector<std::string>& arguments, std::string_view input,
                               const ErrWatch& while_running) const {
  return RunRedirected(PortsProgramCommand(), arguments, dir_.Path(), input, while_running);
}

ProgramRun PortsE2eTest::Dockward(int port, std::string_view typed) const {
  return RunRedirected(ProgramCommand(), {std::to_string(port)}, dir_.Path(), typed);
}

PortFields OpenPort() {
  PortFields port;
  port.name = "Alpha Base";
  port.last_ship = "Star Runner";
  port.stored_class = 4;
  port.on_hand = {500, 600, 700};
  port.production = {100, 200, 300};
  port.price_change = {10, 25, -5};
  port.robber = 7;
  return port;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    // Without a further line feed, end is the text's size and the rest is the last line: "a\n\nb"
    // gives "a", "" and "b", and so does "a\n\nb\n".
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

} // namespace dockward::test
