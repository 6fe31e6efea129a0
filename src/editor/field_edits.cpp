/*
 * Runs the edit of whichever field it is given, with all that differs between fields taken from
 * the WritableField: its early refusal, question, kind of answer and rule. The rule settles the
 * outcome before the first write, so a refused answer leaves the file untouched.
 */
#include "editor/field_edits.h"

#include "datafile/fields.h"
#include "editor/command_prompt.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dockward {

namespace {

// The typed line as the field's rule takes it. Only a numeric field's answer is converted,
// and the robber's only when something was typed.
FieldAnswer ReadAnswer(AnswerKind kind, std::string_view typed) {
  if (kind == AnswerKind::kText || (kind == AnswerKind::kNumberOrNothing && typed.empty())) {
    return {typed, std::nullopt};
  }
  // An answer of 40000 leaves the number empty too, just as an empty answer does, so a rule has to
  // look at the typed text to tell them apart.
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

} // namespace

void RunFieldEdit(Session& session, const PortRecord& record, const WritableField& field) {
  if (field.refuse_before != nullptr) {
    if (const std::optional<std::string_view> refusal = field.refuse_before(session.port, record)) {
      ShowRefusal(session, *refusal);
      return;
    }
  }
  const std::string typed = AskFieldValue(session, field.question, field.note);
  const FieldOutcome outcome = field.rule(field, record, ReadAnswer(field.answer, typed));
  if (outcome.refusal) {
    ShowRefusal(session, outcome.refusal->text);
    return;
  }
  const StoreWriter writer{*session.file, PortRecordBase(session.port)};
  // The stores are written in the order the rule lists them.
  for (const FieldStore& store : outcome.stores) {
    std::visit(writer, store);
  }
}

} // namespace dockward
