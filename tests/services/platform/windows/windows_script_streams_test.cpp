// dockward-ports' standard streams on Windows, or under Wine: a console shows the characters of
// the UTF-8 written to it, a redirected output gets the bytes themselves, and an input file is
// read to its end whatever bytes it holds.

#include "services/platform/windows/windows_platform.h"
#include "support/temp_dir.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <windows.h>

namespace dockward {
namespace {

// Standard output set to handle for the life of the object, and put back after.
class StandardOutputAt {
public:
  explicit StandardOutputAt(HANDLE handle) : previous_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
  }
  StandardOutputAt(const StandardOutputAt&) = delete;
  StandardOutputAt& operator=(const StandardOutputAt&) = delete;
  ~StandardOutputAt() { SetStdHandle(STD_OUTPUT_HANDLE, previous_); }

private:
  HANDLE previous_;
};

TEST(WindowsScriptStreamsTest, AConsoleShowsTheCharactersBeyondAscii) {
  // The process's console, or one of its own where it has none.
  const bool made = AllocConsole() != 0;
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    GTEST_SKIP() << "no console can be reached from this process";
  }
  CONSOLE_SCREEN_BUFFER_INFO before{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &before));
  {
    const StandardOutputAt output(console);
    WindowsScriptStreams streams;
    EXPECT_FALSE(streams.Write(StandardOutput::kResults, "Caf\u00e9 \u263a\u2591").Failed());
  }
  std::wstring cells(7, L'?');
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(console, cells.data(), static_cast<DWORD>(cells.size()),
                                          before.dwCursorPosition, &read));
  CloseHandle(console);
  if (made) {
    FreeConsole();
  }
  EXPECT_EQ(cells, L"Caf\u00e9 \u263a\u2591");
}

TEST(WindowsScriptStreamsTest, ARedirectedOutputGetsTheBytesThemselves) {
  const test::TempDir dir;
  const std::string path = dir.File("out");
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  const std::string bytes = "5\tname\t\"Caf\u00e9\"\n\x1a\n";
  {
    const StandardOutputAt output(file);
    WindowsScriptStreams streams;
    EXPECT_FALSE(streams.Write(StandardOutput::kResults, bytes).Failed());
  }
  CloseHandle(file);
  std::ifstream written(path, std::ios::binary);
  std::ostringstream text;
  text << written.rdbuf();
  EXPECT_EQ(text.str(), bytes);
}

TEST(WindowsScriptStreamsTest, AnInputFileIsReadToItsEnd) {
  const test::TempDir dir;
  const std::string bytes = "{\"port\":5}\r\n\x1a\n{\"port\":6}";
  // A name beyond ASCII, given to the program as UTF-8.
  std::ofstream(std::filesystem::u8path(dir.File("in\xc3\xa9.jsonl")), std::ios::binary) << bytes;
  WindowsScriptStreams streams;
  const SysResult opened = streams.OpenInput(dir.File("in\xc3\xa9.jsonl"));
  ASSERT_FALSE(opened.Failed()) << streams.Explain(opened.error);
  std::string read;
  std::array<std::uint8_t, 4> piece{};
  for (SysResult got = streams.ReadInput(static_cast<int>(opened.value), piece); got.value > 0;
       got = streams.ReadInput(static_cast<int>(opened.value), piece)) {
    read.append(reinterpret_cast<const char*>(piece.data()), static_cast<std::size_t>(got.value));
  }
  streams.CloseInput(static_cast<int>(opened.value));
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(streams.OpenInput(dir.File("missing")).Failed());
}

} // namespace
} // namespace dockward
