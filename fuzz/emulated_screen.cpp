/*
 * Feeds bytes to a libvterm terminal and reads cells back from the screen it keeps.
 */
#include "emulated_screen.h"

#include <vterm.h>

namespace dockward::fuzzing {

EmulatedScreen::EmulatedScreen(int rows, int columns)
    : vterm_(vterm_new(rows, columns)), screen_(nullptr) {
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 0);
  vterm_screen_reset(screen_, 1);
}

EmulatedScreen::~EmulatedScreen() {
  // The screen belongs to the terminal and is freed with it.
  vterm_free(vterm_);
}

void EmulatedScreen::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

char32_t EmulatedScreen::CharAt(int row, int column) const {
  VTermScreenCell cell{};
  // libvterm counts from 0: row 1, column 80 becomes 0, 79.
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0];
}

} // namespace dockward::fuzzing
