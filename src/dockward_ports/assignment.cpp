/*
 * Turns one value given by a script into the answer a field's rule takes, and puts it into the
 * port book if the rule accepts it. ValueFromText parses text and passes a sound number on to
 * ValueFromNumber, so both ways in share its treatment of zero. Problems found while reading
 * travel inside the GivenValue, and AssignField turns them into the same kind of message as a
 * refusal by the rule.
 */
#include "dockward_ports/assignment.h"

#include "dockward_ports/names.h"

#include <charconv>

namespace dockward::ports {

namespace {

constexpr std::int16_t kNobody = 0;

// Expects text that from_chars did not take whole, and only picks the wording: "-", "+5" and "12x"
// are not plain integers, while "40000" is all digits and so must be out of range.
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
  // Empty text is an accepted answer here, with no number and no problem; for a plain number field
  // it goes on to from_chars and fails there.
  if (field.answer == AnswerKind::kNumberOrNothing && text.empty()) {
    return {};
  }
  std::int16_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  // The end must be checked too, since from_chars reads "12x" as 12 without an error.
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
  // Zero gives the same empty answer as empty text, so the rule sees one form of nobody.
  if (field.answer == AnswerKind::kNumberOrNothing && *number == kNobody) {
    return {};
  }
  return {std::string(text), number, {}};
}

std::optional<std::string> AssignField(PortBook& book, std::int16_t port,
                                       const WritableField& field, const GivenValue& value,
                                       std::string_view shown) {
  // Only a refusal is told, so only a refusal pays for its words.
  const auto subject = [&] {
    return "port " + std::to_string(port) + ": " + std::string(field.name) + " " +
           std::string(shown);
  };
  // A value that could not be read never reaches the rule, and the book stays as it was.
  if (!value.problem.empty()) {
    return subject() + " " + value.problem;
  }
  const FieldOutcome outcome =
      ApplyFieldRule(field, port, book.Port(port).record, FieldAnswer{value.text, value.number});
  if (outcome.refusal) {
    const std::string reason =
        outcome.refusal->reason.empty() ? std::string() : " " + outcome.refusal->reason;
    return subject() + reason + ": " + std::string(outcome.refusal->text);
  }
  book.Apply(port, outcome);
  return std::nullopt;
}

} // namespace dockward::ports
