#pragma once

// How often a part stands in a text, side by side: how many times a program wrote a line or a
// sequence.

#include <cstddef>
#include <string_view>

namespace dockward::test {

inline int CountOf(std::string_view text, std::string_view part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

} // namespace dockward::test
