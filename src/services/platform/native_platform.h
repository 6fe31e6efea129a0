#pragma once

// The machine the program is built for, behind the seam. Each family of machines has its own
// folder beneath this one (posix/, windows/) that implements what is declared here; a build
// compiles only its own.

#include "services/platform/platform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dockward {

// Whether the standard streams are the console's terminal.
bool StandardInputIsConsole();
bool StandardOutputIsConsole();

// The program's arguments after its name, as UTF-8: as given on POSIX; on Windows from the
// wide command line, since argv holds them in the ANSI code page, which lacks most glyphs.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// The machine's file system alone, without the console or the signals: dockward-ports opens
// its data file through it, and the tests that look at what reaches the disk use it.
std::unique_ptr<FileSystem> MakeNativeFileSystem();
// The real standard streams of dockward-ports, and the files it reads.
std::unique_ptr<ScriptStreams> MakeNativeScriptStreams();

// The whole machine behind the seam, set up when main starts and taken down when it returns.
class NativePlatform {
public:
  // The first thing at start-up, before anything can open a file. False when the process
  // can't be made safe to go on (a standard stream that stays closed).
  static bool PrepareProcess();

  // restore is what puts the terminal's screen back when the run ends from outside.
  explicit NativePlatform(std::string_view restore);
  NativePlatform(const NativePlatform&) = delete;
  NativePlatform& operator=(const NativePlatform&) = delete;
  ~NativePlatform();

  const Platform& Seam() const { return seam_; }

private:
  // The machine's own parts, which only its folder knows.
  struct Parts;

  std::unique_ptr<Parts> parts_;
  Platform seam_;
};

} // namespace dockward
