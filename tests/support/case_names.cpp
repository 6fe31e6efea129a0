/*
 * Builds test names from free text or from a command line by keeping letters and digits, which
 * GoogleTest accepts in names, and dropping or spelling out the rest.
 */
#include "support/case_names.h"

#include <cctype>
#include <string_view>
#include <utility>

namespace dockward::test {

namespace {

// The characters of an argument that a name spells out.
constexpr std::pair<char, std::string_view> kSpeltOut[] = {{'-', "Minus"}, {'.', "Point"}};

bool IsWordCharacter(char c) {
  // The cast is needed because isalnum is undefined for a negative char.
  return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::string NameFromWords(std::string_view text) {
  std::string name;
  bool word_start = true;
  for (const char c : text) {
    if (!IsWordCharacter(c)) {
      word_start = true;
      continue;
    }
    name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    word_start = false;
  }
  return name;
}

std::string NameFromArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    return "NoArguments";
  }
  // Boundaries between arguments aren't kept: "1" and "2" give "Arguments12", as does "12" alone.
  std::string name = "Arguments";
  for (const std::string& argument : arguments) {
    for (const char c : argument) {
      if (IsWordCharacter(c)) {
        name += c;
      }
      for (const auto& [character, spelt] : kSpeltOut) {
        if (c == character) {
          name += spelt;
        }
      }
    }
  }
  return name;
}

} // namespace dockward::test
