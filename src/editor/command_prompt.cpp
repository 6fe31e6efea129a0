/*
 * Prints the coloured prompt, reads a one-character command and either marks the session as quit
 * or runs the edit of the field with that key. The key ranges in the prompt are worked out at
 * compile time from kWritableFields, so a new field shows up there without a change here.
 * DispatchCommand compares keys as they stand and relies on ReadCommandKey having made them upper
 * case. The remaining functions ask for a value, show a refusal and convert an answer to an
 * integer.
 */
#include "editor/command_prompt.h"

#include "datafile/writable_fields.h"
#include "editor/colours.h"
#include "editor/field_edits.h"
#include "services/conversion/numeric.h"
#include "services/conversion/text.h"
#include "services/error.h"

#include <algorithm>
#include <array>

namespace dockward {

namespace {

// The one command that is no field's.
constexpr std::string_view kQuitKey = "Q";
// The prompt has always offered the letters up to K, one beyond the last field's, although K
// runs nothing; a field behind a later letter takes the range on to its own.
constexpr char kLastOfferedLetter = 'K';

constexpr bool IsLetter(char key) {
  return key >= 'A' && key <= 'Z';
}

constexpr bool IsDigit(char key) {
  return key >= '0' && key <= '9';
}

// The lowest and the highest key of a field that is of the kind.
constexpr char LowestKey(bool (*kind)(char)) {
  // Starts above every letter and digit, so the first matching key replaces it; it comes back
  // unchanged if no field is of the kind.
  char lowest = '\x7f';
  for (const WritableField& field : kWritableFields) {
    lowest = kind(field.key) ? std::min(lowest, field.key) : lowest;
  }
  return lowest;
}

constexpr char HighestKey(bool (*kind)(char)) {
  // Starts below every key, for the same reason.
  char highest = 0;
  for (const WritableField& field : kWritableFields) {
    highest = kind(field.key) ? std::max(highest, field.key) : highest;
  }
  return highest;
}

// The keys the prompt offers, said as ranges: "A-K, 1-3, Q to Quit".
struct PromptChoices {
  // Append doesn't check the room left. "A-K, 1-3, Q to Quit" takes 19 of the 32 characters, and a
  // text that outgrew them would fail to compile, as it is built in a constant expression.
  std::array<char, 32> text{};
  std::size_t length = 0;

  constexpr void Append(std::string_view more) {
    for (const char c : more) {
      text[length++] = c;
    }
  }
  constexpr void AppendRange(char first, char last) {
    const std::array<char, 3> range = {first, '-', last};
    Append({range.data(), range.size()});
  }
  [[nodiscard]] constexpr std::string_view Text() const { return {text.data(), length}; }
};

constexpr PromptChoices ListPromptChoices() {
  PromptChoices choices;
  // With J as the highest letter the range still ends at K; a field behind M would make it A-M.
  choices.AppendRange(LowestKey(IsLetter), std::max(HighestKey(IsLetter), kLastOfferedLetter));
  choices.Append(", ");
  choices.AppendRange(LowestKey(IsDigit), HighestKey(IsDigit));
  choices.Append(", ");
  choices.Append(kQuitKey);
  choices.Append(" to Quit");
  return choices;
}

// Must be a lasting object: kPrompt keeps a view into its characters.
constexpr PromptChoices kPromptChoices = ListPromptChoices();

struct PromptPiece {
  std::string_view text;
  int colour;
};

constexpr std::array<PromptPiece, 5> kPrompt = {{
    {" Which one", kColours.prompt_text},
    {"(", kColours.prompt_bracket},
    {kPromptChoices.Text(), kColours.prompt_choices},
    {") ", kColours.prompt_bracket},
    {"? ", kColours.prompt_text},
}};

} // namespace

std::string ReadCommandKey(Session& session) {
  for (const PromptPiece& piece : kPrompt) {
    session.console->SetForeground(piece.colour);
    session.console->PrintText(piece.text, false);
  }
  // Set before reading, so that what is typed appears in the command's colour.
  session.console->SetForeground(kColours.command);
  // Only the first character counts, so "quit" gives "Q"; an empty line gives an empty key, which
  // DispatchCommand ignores.
  return UpperCase(LeftPart(ReadLine(*session.input), 1));
}

void DispatchCommand(Session& session, const PortRecord& record, std::string_view key) {
  if (key == kQuitKey) {
    session.quit = true;
    return;
  }
  // Keeps front() from being called on an empty key, and a longer one from running the field of
  // its first letter.
  if (key.size() != 1) {
    return;
  }
  // A key that belongs to no field does nothing, and no message is shown.
  if (const WritableField* field = FieldOfKey(key.front())) {
    RunFieldEdit(session, record, *field);
  }
}

std::string AskFieldValue(Session& session, std::string_view question,
                          std::optional<std::string_view> note) {
  Console& console = *session.console;
  console.SetForeground(kColours.question);
  console.PrintText(question, true);
  if (note) {
    console.PrintText(*note, true);
  }
  console.SetForeground(kColours.answer_mark);
  console.PrintText(" > ", false);
  console.SetForeground(kColours.answer);
  // The answer goes back as read, without the upper-casing a command gets; checking it is left to
  // the caller.
  return ReadLine(*session.input);
}

void ShowRefusal(Session& session, std::string_view message) {
  session.console->SetForeground(kColours.refusal);
  session.console->PrintText(message, true);
}

std::optional<std::int16_t> AnswerAsInteger(std::string_view answer) {
  try {
    return ConvertToInteger(answer);
  } catch (const RunError& error) {
    // An answer that is no number or doesn't fit 16 bits, such as 40000, becomes an empty result
    // that the caller can refuse. Any other error isn't about the answer and is passed on.
    if (error.Number() != errors::kOverflow && error.Number() != errors::kTypeMismatch) {
      throw;
    }
    return std::nullopt;
  }
}

} // namespace dockward
