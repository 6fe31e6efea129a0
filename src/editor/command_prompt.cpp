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

struct Command {
  std::string_view key;
  void (*run)(Session&, const PortRecord&);
};

constexpr std::array<Command, 14> kCommands = {{
    {"A", EditPortName},
    {"B", EditClass},
    {"C", EditLastShipName},
    {"D", EditLastRobber},
    {"E", [](Session& s, const PortRecord& r) { EditOnHand(s, r, Product::kFuelOre); }},
    {"F", [](Session& s, const PortRecord& r) { EditOnHand(s, r, Product::kOrganics); }},
    {"G", [](Session& s, const PortRecord& r) { EditOnHand(s, r, Product::kEquipment); }},
    {"H", [](Session& s, const PortRecord& r) { EditProduction(s, r, Product::kFuelOre); }},
    {"I", [](Session& s, const PortRecord& r) { EditProduction(s, r, Product::kOrganics); }},
    {"J", [](Session& s, const PortRecord& r) { EditProduction(s, r, Product::kEquipment); }},
    {"1", [](Session& s, const PortRecord& r) { EditPriceChange(s, r, Product::kFuelOre); }},
    {"2", [](Session& s, const PortRecord& r) { EditPriceChange(s, r, Product::kOrganics); }},
    {"3", [](Session& s, const PortRecord& r) { EditPriceChange(s, r, Product::kEquipment); }},
    {"Q", [](Session& s, const PortRecord&) { s.quit = true; }},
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
  for (const Command& command : kCommands) {
    if (command.key == key) {
      command.run(session, record);
      return;
    }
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
