#pragma once

// A terminal emulator fed with what the console wrote, so that a fuzzer can look at the
// screen as a person would.

#include <string_view>

struct VTerm;
struct VTermScreen;

namespace dockward::fuzzing {

class EmulatedScreen {
public:
  EmulatedScreen(int rows, int columns);
  EmulatedScreen(const EmulatedScreen&) = delete;
  EmulatedScreen& operator=(const EmulatedScreen&) = delete;
  ~EmulatedScreen();

  void Feed(std::string_view bytes);
  // The character shown at row and column, counted from 1; 0 for a cell never written.
  char32_t CharAt(int row, int column) const;
  bool IsBlank(int row, int column) const {
    const char32_t shown = CharAt(row, column);
    return shown == 0 || shown == U' ';
  }

private:
  VTerm* vterm_;
  VTermScreen* screen_;
};

} // namespace dockward::fuzzing
