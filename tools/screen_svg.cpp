// screen_svg DOCKWARD DATA_DIR OUTPUT [PORT], screen_svg --help
//
// Draws what an operator sees: runs the program DOCKWARD in a real 80 x 25 terminal (a
// pseudo-terminal read back through a terminal emulator) on the cxdata.dat in DATA_DIR, opens
// PORT (5 when none is given), asks for the fuel ore stock edit and types an answer without
// sending it, then writes the screen with its colours and the cursor to OUTPUT as SVG. The
// picture is taken from the running program, so it shows exactly what the program shows.

#include "command_line/tool_command_line.h"
#include "screen_picture/screen_picture.h"
#include "support/pty_screen.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace {

using dockward::picture::CursorMark;
using dockward::picture::PictureCell;
using dockward::picture::ScreenPicture;
using dockward::test::PtyProgram;
using dockward::test::PtyScreen;
namespace keys = dockward::test::keys;

constexpr dockward::tool::ToolUsage kUsage{
    "screen_svg",
    "usage: screen_svg DOCKWARD DATA_DIR OUTPUT [PORT]\n"
    "  runs the program DOCKWARD in an 80 x 25 terminal on DATA_DIR/cxdata.dat, opens PORT\n"
    "  (default 5), types a stock edit and draws the screen as SVG into OUTPUT\n",
    3, 4};
constexpr int kLightGrey = 7;
constexpr std::string_view kPromptEnd = "Q to Quit) ? ";
constexpr std::string_view kQuestionEnd = " > ";
constexpr std::string_view kCommand = "e";
constexpr std::string_view kAnswer = "9000";
// Longer than the program's pause after "Hit any key to return to system".
constexpr int kBreakDelayMs = 1500;

int Fail(const std::string& why) {
  std::fprintf(stderr, "screen_svg: %s\n", why.c_str());
  return 1;
}

// A colour the program didn't set (the shell's line above it) is the terminal's light grey.
int PaletteColour(int ansi_index, int unset) {
  const int colour = dockward::test::DosColour(ansi_index);
  return colour < 0 ? unset : colour;
}

ScreenPicture TakePicture(const PtyScreen& screen, std::string title) {
  ScreenPicture picture;
  picture.rows = PtyScreen::kRows;
  picture.columns = PtyScreen::kColumns;
  picture.title = std::move(title);
  for (int row = 1; row <= picture.rows; ++row) {
    for (int col = 1; col <= picture.columns; ++col) {
      const dockward::test::ScreenCell cell = screen.CellAt(row, col);
      picture.cells.push_back(PictureCell{cell.empty ? " " : cell.text,
                                          PaletteColour(cell.fg_index, kLightGrey),
                                          PaletteColour(cell.bg_index, 0)});
    }
  }
  if (screen.CursorVisible()) {
    const auto position = screen.Cursor();
    const CursorMark mark = screen.CursorShape() == dockward::test::CursorStyle::kBlock
                                ? CursorMark::kBlock
                                : CursorMark::kUnderline;
    picture.cursor = ScreenPicture::Cursor{position.row, position.col, mark};
  }
  return picture;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
  if (const auto status = dockward::tool::CheckCommandLine(kUsage, argc, argv)) {
    return *status;
  }
  const std::string port = argc == 5 ? argv[4] : "5";
  const std::string shell_line = "$ dockward " + port;

  PtyScreen screen;
  screen.Feed(shell_line + "\r\n");
  // The program starts in DATA_DIR, so a relative path to it must not depend on where we are.
  PtyProgram program({std::filesystem::absolute(argv[1]).string(), port});
  program.working_directory = argv[2];
  screen.Start(program);
  if (!screen.WaitForText(kPromptEnd) || !screen.WaitForSettle()) {
    return Fail("the command prompt did not appear:\n" + screen.TrimmedScreenText());
  }
  screen.Type(kCommand);
  screen.Type(keys::kEnter);
  if (!screen.WaitForText(kQuestionEnd) || !screen.WaitForSettle()) {
    return Fail("the stock question did not appear:\n" + screen.TrimmedScreenText());
  }
  screen.Type(kAnswer);
  if (!screen.WaitForText(std::string(kQuestionEnd) + std::string(kAnswer)) ||
      !screen.WaitForSettle()) {
    return Fail("the answer did not appear:\n" + screen.TrimmedScreenText());
  }
  const ScreenPicture picture =
      TakePicture(screen, "DOCKWARD showing port " + port +
                              " in an 80 by 25 terminal, asking for the fuel ore on hand");

  // Leave without writing anything: the break key, then, once the keys typed ahead have been
  // thrown away after its short delay, the key it waits for.
  screen.Type(keys::kCtrlC);
  screen.WaitForText("Hit any key to return to system");
  screen.Pause(kBreakDelayMs);
  screen.Type("x");
  if (const int status = screen.WaitForExit(); status != 0) {
    return Fail("the program ended with status " + std::to_string(status));
  }
  if (!WriteText(argv[3], dockward::picture::RenderSvg(picture))) {
    return Fail(std::string("can't write ") + argv[3]);
  }
  return 0;
}
