#pragma once

// A still picture of an 80 x 25 text screen, cell by cell, and its rendering as SVG: the
// colours of the 16-colour text palette on black, in a monospace font, every character in its
// own column.

#include <optional>
#include <string>
#include <vector>

namespace dockward::picture {

// One cell: its character as UTF-8 (a blank for an empty cell) and its colours as numbers of
// the 16-colour palette (0 black, 1 blue, ... 14 yellow, 15 white).
struct PictureCell {
  std::string text = " ";
  int foreground = 7;
  int background = 0;
};

enum class CursorMark { kUnderline, kBlock };

struct ScreenPicture {
  int rows = 25;
  int columns = 80;
  // Row by row, rows * columns cells.
  std::vector<PictureCell> cells;
  // Rows and columns from 1; none when the cursor is hidden.
  struct Cursor {
    int row = 1;
    int col = 1;
    CursorMark mark = CursorMark::kUnderline;
  };
  std::optional<Cursor> cursor;
  // What the picture shows, for readers that can't see it.
  std::string title;
};

std::string RenderSvg(const ScreenPicture& picture);

} // namespace dockward::picture
