/*
 * Splits terminal output into runs of text that share a foreground colour. ColourRuns scans the
 * output once and keeps the current colour, -1 until a sequence selects one; ColourOf reads each
 * SGR sequence and DosColour turns its colour into the program's numbering. Other escape sequences
 * and carriage returns are dropped and don't split a run.
 */
#include "support/colour_runs.h"

#include <array>
#include <charconv>

namespace dockward::test {

namespace {

constexpr char kEscape = '\x1b';

// The ANSI order of the eight basic colours turned into the program's order.
constexpr std::array<int, 8> kDosOfAnsi{0, 4, 2, 6, 1, 5, 3, 7};

// The ANSI palette index of an SGR foreground parameter (30..37, 90..97), or -1.
int AnsiForeground(int parameter) {
  if (parameter >= 30 && parameter <= 37) {
    return parameter - 30;
  }
  if (parameter >= 90 && parameter <= 97) {
    return parameter - 90 + 8;
  }
  return -1;
}

// The colour an SGR sequence's parameters select, or -1 when they select none.
int ColourOf(std::string_view parameters) {
  int colour = -1;
  while (!parameters.empty()) {
    // At the last parameter find gives npos, and the two calls to min keep the end and the removed
    // prefix within the text. The last colour wins: in "1;31" the 1 selects none, then 31 is ANSI
    // 1 and gives 4.
    const std::size_t end = std::min(parameters.find(';'), parameters.size());
    int value = 0;
    std::from_chars(parameters.data(), parameters.data() + end, value);
    const int ansi = AnsiForeground(value);
    if (ansi >= 0) {
      colour = DosColour(ansi);
    }
    parameters.remove_prefix(std::min(end + 1, parameters.size()));
  }
  return colour;
}

} // namespace

int DosColour(int ansi_index) {
  if (ansi_index < 0 || ansi_index > 15) {
    return -1;
  }
  // For 12, the remainder 4 maps to 1 and the bright half adds 8, giving 9.
  const auto basic = static_cast<std::size_t>(ansi_index % 8);
  return kDosOfAnsi[basic] + (ansi_index >= 8 ? 8 : 0);
}

void PrintTo(const ColourRun& run, std::ostream* os) {
  *os << "{" << run.colour << ", \"" << run.text << "\"}";
}

std::vector<ColourRun> ColourRuns(std::string_view output) {
  std::vector<ColourRun> runs;
  int colour = -1;
  auto append = [&](std::string_view text) {
    if (runs.empty() || runs.back().colour != colour) {
      runs.push_back({colour, ""});
    }
    runs.back().text += text;
  };
  std::size_t i = 0;
  while (i < output.size()) {
    const char c = output[i];
    if (c == kEscape && i + 1 < output.size() && output[i + 1] == '[') {
      std::size_t final = i + 2;
      while (final < output.size() && (output[final] < 0x40 || output[final] > 0x7e)) {
        ++final;
      }
      if (final < output.size() && output[final] == 'm') {
        const int selected = ColourOf(output.substr(i + 2, final - i - 2));
        // A sequence that selects no foreground colour, even a reset, keeps the colour before it.
        colour = selected >= 0 ? selected : colour;
      }
      i = final + 1;
      continue;
    }
    if (c == kEscape) {
      i += 2;
      continue;
    }
    if (c != '\r') {
      append(output.substr(i, 1));
    }
    ++i;
  }
  return runs;
}

} // namespace dockward::test
