/*
 * Splits a command line in one pass from left to right: the program's name is skipped by simpler
 * rules, then each outer turn drops blanks and gathers one argument up to a blank outside quotes.
 */
#include "services/platform/windows/windows_command_line.h"

namespace dockward {

namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t';
}

// Past the program's name and the blanks after it.
std::size_t SkipProgramName(std::wstring_view line) {
  std::size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    at = line.find(L'"', 1);
    at = at == line.npos ? line.size() : at + 1;
  }
  // Text joined to the closing quote still belongs to the name.
  while (at < line.size() && !IsBlank(line[at])) {
    ++at;
  }
  return at;
}

} // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> arguments;
  std::size_t at = SkipProgramName(line);
  while (true) {
    while (at < line.size() && IsBlank(line[at])) {
      ++at;
    }
    if (at == line.size()) {
      return arguments;
    }
    std::wstring argument;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
      std::size_t backslashes = 0;
      while (at < line.size() && line[at] == L'\\') {
        ++backslashes;
        ++at;
      }
      if (at < line.size() && line[at] == L'"') {
        // Three backslashes and a quote give one backslash and a literal quote; two give one
        // backslash, and the quote groups.
        argument.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          argument += L'"';
        } else if (quoted && at + 1 < line.size() && line[at + 1] == L'"') {
          // Two double quotes within quotes stand for one.
          argument += L'"';
          ++at;
        } else {
          quoted = !quoted;
        }
        ++at;
      } else {
        // The character after the backslashes waits for the next turn, where a blank outside
        // quotes ends the argument.
        argument.append(backslashes, L'\\');
        if (backslashes == 0) {
          argument += line[at++];
        }
      }
    }
    // A bare pair of quotes arrives here as an empty argument.
    arguments.push_back(std::move(argument));
  }
}

} // namespace dockward
