/*
 * Reads one value into the text and number that a field's rule takes, or into a problem.
 * ValueFromText deals with names and the empty answer, parses the rest and hands the number to
 * ValueFromNumber, so numbers from text and from JSON meet the same last checks.
 */
#include "dockward_ports/script_format/assignment.h"

#include "dockward_ports/script_format/names.h"

#include <charconv>

namespace dockward::ports {

namespace {

// Called only once parsing has failed, so plain digits can only mean a number out of range: 40000
// is outside 16 bits, while 12x, +5 and a lone minus sign are no plain integers.
std::string_view NumberProblem(std::string_view text) {
  const std::size_t digits = text.starts_with('-') ? 1 : 0;
  if (text.size() == digits || text.find_first_not_of("0123456789", digits) != text.npos) {
    return "is not a plain integer";
  }
  return "is outside 16 bits";
}

} // namespace

GivenValue ValueFromText(const WritableField& field, std::string_view text) {
  if (field.answer == AnswerKind::kText) {
    NameReading name = ReadNameToStore(text);
    return {std::move(name.stored), std::nullopt, std::move(name.problem)};
  }
  if (field.answer == AnswerKind::kNumberOrNothing && text.empty()) {
    return {};
  }
  std::int16_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops without an error at the first character it cannot use: 12x gives 12, and only
  // the check of end refuses it.
  if (error != std::errc() || end != text.data() + text.size()) {
    return {{}, std::nullopt, std::string(NumberProblem(text))};
  }
  return ValueFromNumber(field, number, text);
}

GivenValue ValueFromNumber(const WritableField& field, std::optional<std::int16_t> number,
                           std::string_view text) {
  if (!number) {
    return {{}, std::nullopt, "is outside 16 bits"};
  }
  if (field.answer == AnswerKind::kText) {
    return {{}, std::nullopt, "must be a string"};
  }
  // Nobody given as a number ends as the same empty value that an empty text gives.
  if (field.answer == AnswerKind::kNumberOrNothing && *number == kNobody) {
    return {};
  }
  return {std::string(text), number, {}};
}

} // namespace dockward::ports
