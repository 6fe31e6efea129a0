/*
 * Turns a text-screen picture into one SVG document. Later elements paint over earlier ones, so
 * the black base comes first, then the cell backgrounds, the text and the cursor. Rows and columns
 * count from 1, and each layer places them through Left and Top, which keeps the layers aligned.
 */
#include "screen_picture/screen_picture.h"

#include <array>
#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace dockward::picture {

namespace {

// The classic colours of a PC text screen, in the palette's own order.
constexpr std::array<std::string_view, 16> kPaletteRgb = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF"};

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kMargin = 12;
constexpr double kFontSize = 16.6;
constexpr int kBaseline = 15;
constexpr int kUnderlineHeight = 3;
constexpr std::string_view kFontFamily =
    "'DejaVu Sans Mono', 'Cascadia Mono', Consolas, Menlo, 'Liberation Mono', monospace";

// Only the low four bits count, which keeps the index within the table: 17 gives entry 1.
std::string_view Rgb(int colour) {
  return kPaletteRgb[static_cast<std::size_t>(colour & 15)];
}

// Bytes other than these four characters pass unchanged, so multi-byte UTF-8 characters stay
// whole.
std::string EscapeXml(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
    case '&':
      escaped += "&amp;";
      break;
    case '<':
      escaped += "&lt;";
      break;
    case '>':
      escaped += "&gt;";
      break;
    case '"':
      escaped += "&quot;";
      break;
    default:
      escaped += c;
    }
  }
  return escaped;
}

// Column 1 starts at 12, column 5 at 12 + 4 * 10 = 52.
int Left(int col) {
  return kMargin + (col - 1) * kCellWidth;
}
int Top(int row) {
  return kMargin + (row - 1) * kCellHeight;
}

// Finds cells stored row by row: with 80 columns, row 2, column 1 is index 80. It keeps a
// reference, so the picture must outlive it.
class PictureRows {
public:
  explicit PictureRows(const ScreenPicture& picture) : picture_(picture) {}

  const PictureCell& At(int row, int col) const {
    const int index = (row - 1) * picture_.columns + (col - 1);
    return picture_.cells[static_cast<std::size_t>(index)];
  }
  bool IsBlank(int row, int col) const {
    const std::string& text = At(row, col).text;
    return text.empty() || text == " ";
  }

private:
  const ScreenPicture& picture_;
};

void RenderBackgrounds(const ScreenPicture& picture, const PictureRows& cells, std::ostream& svg) {
  for (int row = 1; row <= picture.rows; ++row) {
    for (int col = 1; col <= picture.columns; ++col) {
      const int background = cells.At(row, col).background;
      // Colour 0 needs no rectangle, since the base already shows it.
      if (background != 0) {
        svg << "  <rect x=\"" << Left(col) << "\" y=\"" << Top(row) << "\" width=\"" << kCellWidth
            << "\" height=\"" << kCellHeight << "\" fill=\"" << Rgb(background) << "\"/>\n";
      }
    }
  }
}

// One text element per run of one colour; blanks inside a run join it whatever their colour,
// since nothing of them shows. textLength pins every run to its columns, so the characters
// stand on the grid even where the reader's font is a little wider or narrower.
void RenderRow(const ScreenPicture& picture, const PictureRows& cells, int row, std::ostream& svg) {
  int col = 1;
  while (col <= picture.columns) {
    if (cells.IsBlank(row, col)) {
      ++col;
      continue;
    }
    // With "AB C" in colour 7 and "D" in colour 4 from column 1 on, the first run starts at 1,
    // stops at "D" and has end 5: four columns, a textLength of 40.
    const int start = col;
    const int colour = cells.At(row, col).foreground;
    std::string text;
    int end = col; // one past the last character that shows
    for (; col <= picture.columns; ++col) {
      if (!cells.IsBlank(row, col) && cells.At(row, col).foreground != colour) {
        break;
      }
      // An empty cell adds a blank, so that the characters after it keep their distance.
      text += cells.IsBlank(row, col) ? " " : cells.At(row, col).text;
      if (!cells.IsBlank(row, col)) {
        end = col + 1;
      }
    }
    // Leave out the blanks behind the run's last character.
    while (!text.empty() && text.back() == ' ') {
      text.pop_back();
    }
    // The length comes from the columns, not from text.size(), since one character may take
    // several bytes.
    svg << "  <text x=\"" << Left(start) << "\" y=\"" << Top(row) + kBaseline << "\" textLength=\""
        << (end - start) * kCellWidth << "\" fill=\"" << Rgb(colour) << "\">" << EscapeXml(text)
        << "</text>\n";
    // The run's first cell shows, so end lies past start and the loop always moves on.
    col = end;
  }
}

void RenderCursor(const ScreenPicture::Cursor& cursor, std::ostream& svg) {
  // In row 1 an underline starts at 12 + 20 - 3 = 29, at the foot of its cell.
  const int height = cursor.mark == CursorMark::kBlock ? kCellHeight : kUnderlineHeight;
  svg << "  <rect x=\"" << Left(cursor.col) << "\" y=\"" << Top(cursor.row) + kCellHeight - height
      << "\" width=\"" << kCellWidth << "\" height=\"" << height << "\" fill=\"" << Rgb(7)
      << "\"/>\n";
}

} // namespace

std::string RenderSvg(const ScreenPicture& picture) {
  const PictureRows cells(picture);
  const int width = 2 * kMargin + picture.columns * kCellWidth;
  const int height = 2 * kMargin + picture.rows * kCellHeight;
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << ' ' << height << "\" role=\"img\">\n"
      << "  <title>" << EscapeXml(picture.title) << "</title>\n"
      << "  <rect width=\"100%\" height=\"100%\" rx=\"6\" fill=\"" << Rgb(0) << "\"/>\n";
  RenderBackgrounds(picture, cells, svg);
  // Without xml:space a viewer may fold several blanks into one, and textLength would then stretch
  // the remaining characters off their columns.
  svg << "  <g font-family=\"" << kFontFamily << "\" font-size=\"" << kFontSize
      << "\" xml:space=\"preserve\">\n";
  for (int row = 1; row <= picture.rows; ++row) {
    RenderRow(picture, cells, row, svg);
  }
  svg << "  </g>\n";
  // Drawn after the text, so a block cursor covers the character in its cell.
  if (picture.cursor) {
    RenderCursor(*picture.cursor, svg);
  }
  svg << "</svg>\n";
  return svg.str();
}

} // namespace dockward::picture
