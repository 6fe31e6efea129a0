#include "terminal_output.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dockward::fuzzing {

namespace {

constexpr char kEscape = '\x1b';

// The bodies of the console's control sequences after "ESC [", with # standing for one or
// more decimal digits.
constexpr std::array<std::string_view, 15> kOwnControlSequences = {
    "0;#;40m", "0;5;#;40m", "#;#H", "#A",  "#B",   "#G", "2K", "?7l",
    "?7h",     "?25l",      "?25h", "# q", "1;#r", "r",  "6n",
};

// The console's 16 colours as ANSI foreground numbers; the only numbers a colour sequence
// may carry.
constexpr std::array<int, 16> kForegroundNumbers = {30, 31, 32, 33, 34, 35, 36, 37,
                                                    90, 91, 92, 93, 94, 95, 96, 97};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Matches body against pattern and gives the numbers that stood for its # marks.
std::optional<std::vector<long>> MatchSequence(std::string_view body, std::string_view pattern) {
  std::vector<long> numbers;
  std::size_t at = 0;
  for (char expected : pattern) {
    if (expected != '#') {
      if (at == body.size() || body[at] != expected) {
        return std::nullopt;
      }
      ++at;
      continue;
    }
    const std::size_t first = at;
    long number = 0;
    while (at < body.size() && IsDigit(body[at]) && at - first < 6) {
      number = number * 10 + (body[at] - '0');
      ++at;
    }
    if (at == first) {
      return std::nullopt;
    }
    numbers.push_back(number);
  }
  if (at != body.size()) {
    return std::nullopt;
  }
  return numbers;
}

bool IsOwnControlSequence(std::string_view body) {
  for (std::string_view pattern : kOwnControlSequences) {
    const std::optional<std::vector<long>> numbers = MatchSequence(body, pattern);
    if (!numbers) {
      continue;
    }
    if (pattern.ends_with("40m")) {
      return std::ranges::find(kForegroundNumbers, numbers->front()) != kForegroundNumbers.end();
    }
    return true;
  }
  return false;
}

// The length of the console sequence that output begins with (at an Esc), or 0.
std::size_t OwnEscapeLength(std::string_view output) {
  if (output.size() >= 2 && (output[1] == '7' || output[1] == '8')) {
    return 2;
  }
  if (output.size() < 3 || output[1] != '[') {
    return 0;
  }
  // A control sequence ends at its first byte of 0x40 to 0x7E.
  for (std::size_t end = 2; end < output.size(); ++end) {
    const auto byte = static_cast<unsigned char>(output[end]);
    if (byte >= 0x40 && byte <= 0x7E) {
      return IsOwnControlSequence(output.substr(2, end - 1)) ? end + 1 : 0;
    }
    if (byte < 0x20 || byte > 0x3F) {
      return 0;
    }
  }
  return 0;
}

// The length of the well-formed UTF-8 character that output begins with, or 0 for broken
// UTF-8 and for the C1 controls U+0080 to U+009F, which a terminal obeys as controls.
std::size_t GlyphLength(std::string_view output) {
  const auto lead = static_cast<unsigned char>(output[0]);
  std::size_t length = 0;
  char32_t character = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07U;
  } else {
    return 0;
  }
  if (output.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto continuation = static_cast<unsigned char>(output[i]);
    if ((continuation & 0xC0U) != 0x80U) {
      return 0;
    }
    character = (character << 6) | (continuation & 0x3FU);
  }
  constexpr std::array<char32_t, 5> kLeast = {0, 0, 0x80, 0x800, 0x10000};
  const bool overlong = character < kLeast[length];
  const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
  const bool c1_control = character >= 0x80 && character <= 0x9F;
  if (overlong || surrogate || c1_control || character > 0x10FFFF) {
    return 0;
  }
  return length;
}

// The length of the unit of output that output begins with, or 0 when it is foreign.
std::size_t OwnUnitLength(std::string_view output) {
  const auto byte = static_cast<unsigned char>(output[0]);
  if (byte >= 0x20 && byte <= 0x7E) {
    return 1;
  }
  switch (byte) {
  case '\a':
  case '\n':
    return 1;
  case '\r':
    return output.size() >= 2 && output[1] == '\n' ? 2 : 0;
  case kEscape:
    return OwnEscapeLength(output);
  default:
    return byte >= 0x80 ? GlyphLength(output) : 0;
  }
}

} // namespace

std::optional<std::size_t> FindForeignOutput(std::string_view output) {
  std::size_t at = 0;
  while (at < output.size()) {
    const std::size_t length = OwnUnitLength(output.substr(at));
    if (length == 0) {
      return at;
    }
    at += length;
  }
  return std::nullopt;
}

void RequireOwnOutputOnly(std::string_view output) {
  const std::optional<std::size_t> foreign = FindForeignOutput(output);
  if (!foreign) {
    return;
  }
  const std::size_t from = *foreign > 40 ? *foreign - 40 : 0;
  std::fprintf(stderr, "foreign terminal output at byte %zu:\n", *foreign);
  for (std::size_t i = from; i < output.size() && i < *foreign + 40; ++i) {
    std::fprintf(stderr, i == *foreign ? "[%02X]" : "%02X ",
                 static_cast<unsigned>(static_cast<unsigned char>(output[i])));
  }
  std::fprintf(stderr, "\n");
  std::abort();
}

} // namespace dockward::fuzzing
