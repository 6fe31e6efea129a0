#include "editor/field_edits.h"

#include "datafile/field_rules.h"
#include "datafile/fields.h"
#include "editor/command_prompt.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dockward {

namespace {

// What the editor asks for each field; the rules of the answers are the fields' own.
struct Question {
  char key;
  std::string_view text;
  std::optional<std::string_view> note;
};

constexpr std::string_view kOnHandNote =
    "(Note: must be no more than ten times the production per day)";
// The fuel ore note has its "be"; the other two have never had it.
constexpr std::string_view kFuelOreProductionNote =
    "(Note: must be no less than 1/10 of the total available, no more than 3270)";
constexpr std::string_view kProductionNote =
    "(Note: must no less than 1/10 of the total available, no more than 3270)";
constexpr std::string_view kPriceChangeQuestion =
    "What should the maximum change in price be, percentagewise? (1-100)";

constexpr std::array<Question, 13> kQuestions = {{
    {'A', "Enter a new name for this port, maximum of 20 characters.", std::nullopt},
    {'B', "What class should this port be?", std::nullopt},
    {'C', "What's the name of the last ship to dock here? (Max 20 characters)", std::nullopt},
    {'D', "Who was the last user to rob this port? (2-150, <CR> for nobody)", std::nullopt},
    {'E', "How much Fuel Ore should this port have available to trade?", kOnHandNote},
    {'F', "How much Organics should this port have available to trade?", kOnHandNote},
    {'G', "How much Equipment should this port have available to trade?", kOnHandNote},
    {'H', "How much Fuel Ore should this port produce every day?", kFuelOreProductionNote},
    {'I', "How much Organics should this port produce every day?", kProductionNote},
    {'J', "How much Equipment should this port produce every day?", kProductionNote},
    {'1', kPriceChangeQuestion, std::nullopt},
    {'2', kPriceChangeQuestion, std::nullopt},
    {'3', kPriceChangeQuestion, std::nullopt},
}};

constexpr std::array<char, 3> kOnHandKeys = {'E', 'F', 'G'};
constexpr std::array<char, 3> kProductionKeys = {'H', 'I', 'J'};
constexpr std::array<char, 3> kPriceChangeKeys = {'1', '2', '3'};

const Question& QuestionOf(char key) {
  for (const Question& question : kQuestions) {
    if (question.key == key) {
      return question;
    }
  }
  return kQuestions[0];
}

// The typed line as the field's rule takes it. Only a numeric field's answer is converted,
// and the robber's only when something was typed.
FieldAnswer ReadAnswer(AnswerKind kind, std::string_view typed) {
  if (kind == AnswerKind::kText || (kind == AnswerKind::kNumberOrNothing && typed.empty())) {
    return {typed, std::nullopt};
  }
  return {typed, AnswerAsInteger(typed)};
}

struct StoreWriter {
  DataFile& file;
  std::int32_t base;
  void operator()(const IntegerStore& store) const {
    PutInteger(file, base, store.spot, store.value);
  }
  void operator()(const TextStore& store) const { PutText(file, base, store.spot, store.text); }
};

// One edit: the refusal before the question, or the question, the answer and either its
// refusal or its writes, each on the medium before the next.
void RunFieldEdit(Session& session, const PortRecord& record, char key) {
  const WritableField& field = *FieldOfKey(key);
  if (field.refuse_before != nullptr) {
    if (const std::optional<std::string_view> refusal = field.refuse_before(session.port, record)) {
      ShowRefusal(session, *refusal);
      return;
    }
  }
  const Question& question = QuestionOf(key);
  const std::string typed = AskFieldValue(session, question.text, question.note);
  const FieldOutcome outcome = field.rule(field, record, ReadAnswer(field.answer, typed));
  if (outcome.refusal) {
    ShowRefusal(session, outcome.refusal->text);
    return;
  }
  const StoreWriter writer{*session.file, PortRecordBase(session.port)};
  for (const FieldStore& store : outcome.stores) {
    std::visit(writer, store);
  }
}

} // namespace

void EditPortName(Session& session, const PortRecord& record) {
  RunFieldEdit(session, record, 'A');
}

void EditClass(Session& session, const PortRecord& record) {
  RunFieldEdit(session, record, 'B');
}

void EditLastShipName(Session& session, const PortRecord& record) {
  RunFieldEdit(session, record, 'C');
}

void EditLastRobber(Session& session, const PortRecord& record) {
  RunFieldEdit(session, record, 'D');
}

void EditOnHand(Session& session, const PortRecord& record, Product product) {
  RunFieldEdit(session, record, kOnHandKeys[IndexOf(product)]);
}

void EditProduction(Session& session, const PortRecord& record, Product product) {
  RunFieldEdit(session, record, kProductionKeys[IndexOf(product)]);
}

void EditPriceChange(Session& session, const PortRecord& record, Product product) {
  RunFieldEdit(session, record, kPriceChangeKeys[IndexOf(product)]);
}

} // namespace dockward
