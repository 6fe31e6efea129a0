/*
 * Cuts, folds and fills byte strings, giving each result as a new value so that the caller's text
 * stays as it was.
 */
#include "services/conversion/text.h"

#include "services/error.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace dockward {

// Only ASCII letters fold: the bytes 128 to 255 are code page glyphs, not letters, whatever
// the locale says.
char UpperCaseChar(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), UpperCaseChar);
  return upper;
}

std::string LeftPart(std::string_view text, int n) {
  if (n < 0) {
    RaiseError(errors::kIllegalFunctionCall);
  }
  // The cast needs the check above: a negative n would become a huge count and give the whole
  // text. substr stops at the end, so n = 10 on 3 bytes gives those 3.
  return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string RepeatChar(int n, int code) {
  if (n < 0 || code < 0 || code > 255) {
    RaiseError(errors::kIllegalFunctionCall);
  }
  return std::string(static_cast<std::size_t>(n), static_cast<char>(code));
}

std::string FitToWidth(std::string_view text, std::size_t width) {
  std::string fitted(text.substr(0, width));
  // Only a short text grows here: at width 4, "AB" gets two blanks, while "ABCDE" is already cut
  // to "ABCD".
  fitted.resize(width, ' ');
  return fitted;
}

} // namespace dockward
