#pragma once

// The text operations the command key and the text fields rest on.

#include <cstddef>
#include <string>
#include <string_view>

namespace dockward {

// a to z become A to Z; every other byte stays.
std::string UpperCase(std::string_view text);
// UpperCase of a single byte.
char UpperCaseChar(char c);
// The first n characters; raises 5 for n below 0.
std::string LeftPart(std::string_view text, int n);
// n bytes of value code; raises 5 for n below 0 or a code outside 0..255.
std::string RepeatChar(int n, int code);
// The first width bytes of text, filled up with blanks to width.
std::string FitToWidth(std::string_view text, std::size_t width);

} // namespace dockward
