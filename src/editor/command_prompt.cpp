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

// The keys the prompt offers, said as ranges: "A-K, 1-3, Q to Quit".
class PromptChoices {
public:
  constexpr PromptChoices() {
    const auto letter = [](char key) { return key >= 'A' && key <= 'Z'; };
    const auto digit = [](char key) { return key >= '0' && key <= '9'; };
    AppendRange(Lowest(letter), std::max(Highest(letter), kLastOfferedLetter));
    Append(", ");
    AppendRange(Lowest(digit), Highest(digit));
    Append(", ");
    Append(kQuitKey);
    Append(" to Quit");
  }
  [[nodiscard]] constexpr std::string_view Text() const { return {text_.data(), length_}; }

private:
  template <typename Kind> static constexpr char Lowest(Kind kind) {
    char lowest = '\x7f';
    for (const WritableField& field : kWritableFields) {
      lowest = kind(field.key) ? std::min(lowest, field.key) : lowest;
    }
    return lowest;
  }
  template <typename Kind> static constexpr char Highest(Kind kind) {
    char highest = 0;
    for (const WritableField& field : kWritableFields) {
      highest = kind(field.key) ? std::max(highest, field.key) : highest;
    }
    return highest;
  }
  constexpr void Append(std::string_view text) {
    for (const char c : text) {
      text_[length_++] = c;
    }
  }
  constexpr void AppendRange(char first, char last) {
    text_[length_++] = first;
    text_[length_++] = '-';
    text_[length_++] = last;
  }

  std::array<char, 32> text_{};
  std::size_t length_ = 0;
};

inline constexpr PromptChoices kPromptChoices;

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
  session.console->SetForeground(kColours.command);
  return UpperCase(LeftPart(ReadLine(*session.input), 1));
}

void DispatchCommand(Session& session, const PortRecord& record, std::string_view key) {
  if (key == kQuitKey) {
    session.quit = true;
    return;
  }
  if (key.size() != 1) {
    return;
  }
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
    if (error.Number() != errors::kOverflow && error.Number() != errors::kTypeMismatch) {
      throw;
    }
    return std::nullopt;
  }
}

} // namespace dockward
