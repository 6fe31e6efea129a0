#pragma once

// The helps' lists of fields are written out for the reader; the compiler holds them to the
// table: its names, and for show the keys of its JSON, in the order of the record screen.

#include "datafile/writable_fields.h"
#include "dockward_ports/script_format/shown_values.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace dockward::ports {

// Whether the words of text after intro, up to the next full stop, are names in their order,
// separated by blanks, commas, line ends and "and".
constexpr bool ListsInOrder(std::string_view text, std::string_view intro,
                            std::span<const std::string_view> names) {
  const std::size_t start = text.find(intro);
  if (start == std::string_view::npos) {
    return false;
  }
  std::string_view list = text.substr(start + intro.size());
  list = list.substr(0, list.find('.'));
  std::size_t matched = 0;
  while (!list.empty()) {
    const std::size_t end = list.find_first_of(" ,\n");
    const std::string_view word = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (word.empty() || word == "and") {
      continue;
    }
    if (matched == names.size() || word != names[matched]) {
      return false;
    }
    ++matched;
  }
  return matched == names.size();
}

inline constexpr auto kFieldNames = [] {
  std::array<std::string_view, kWritableFields.size()> names{};
  std::ranges::transform(kWritableFields, names.begin(), &WritableField::name);
  return names;
}();

inline constexpr auto kShownKeys = [] {
  std::array<std::string_view, 1 + kWritableFields.size() + kUserNameFieldCount> keys{};
  auto key = keys.begin();
  *key++ = kPortKey;
  for (const WritableField& field : kWritableFields) {
    *key++ = field.name;
    if (field.shown == ShownAs::kNameOfUser) {
      *key++ = kRobberNameKey;
    }
  }
  return keys;
}();

} // namespace dockward::ports
