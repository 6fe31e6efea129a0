/*
 * Turns what is typed at the editor's prompts into an action. ReadCommandKey cuts a line down to a
 * key, and DispatchCommand makes of that key the quit flag, one field edit or nothing.
 * AskFieldValue, AnswerAsInteger and ShowRefusal are the steps an edit is built from, and the
 * printing ones set their own colours first, so none relies on the colour another left.
 */
#include "editor/command_prompt.h"

#include "editor/colours.h"
#include "editor/field_edits.h"
#include "services/conversion/numeric.h"
#include "services/conversion/text.h"
#include "services/error.h"

#include <array>

namespace dockward {

namespace {

struct PromptPiece {
  std::string_view text;
  int colour;
};

constexpr std::array<PromptPiece, 5> kPrompt = {{
    {" Which one", kColours.prompt_text},
    {"(", kColours.prompt_bracket},
    {"A-K, 1-3, Q to Quit", kColours.prompt_choices},
    {") ", kColours.prompt_bracket},
    {"? ", kColours.prompt_text},
}};

// The one command that is no field's.
constexpr std::string_view kQuitKey = "Q";

} // namespace

std::string ReadCommandKey(Session& session) {
  for (const PromptPiece& piece : kPrompt) {
    session.console->SetForeground(piece.colour);
    session.console->PrintText(piece.text, false);
  }
  session.console->SetForeground(kColours.command);
  // "quit" gives "Q" and "a5" gives "A"; an empty line gives an empty key.
  return UpperCase(LeftPart(ReadLine(*session.input), 1));
}

void DispatchCommand(Session& session, const PortRecord& record, std::string_view key) {
  if (key == kQuitKey) {
    session.quit = true;
    return;
  }
  // Keeps front() below from being called on the empty key of an empty line.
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
    // These two errors mean an unusable answer, as 40000 is by overflow; any other error is not
    // the typist's and goes on to the caller.
    if (error.Number() != errors::kOverflow && error.Number() != errors::kTypeMismatch) {
      throw;
    }
    return std::nullopt;
  }
}

} // namespace dockward
