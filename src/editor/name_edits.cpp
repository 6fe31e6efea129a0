/*
 * Edits the port's two names and the number of its last robber. An empty answer means different
 * things: a name stays as it is, while the robber is set to nobody.
 */
#include "datafile/fields.h"
#include "editor/command_prompt.h"
#include "editor/edits.h"
#include "services/conversion/text.h"

namespace dockward {

namespace {

constexpr std::int16_t kNobody = 0;
constexpr std::int16_t kFirstRobber = 2;
constexpr std::int16_t kLastRobber = 150;

// Both name edits: an empty answer keeps the stored name, any other is stored as typed, cut
// to the field's width.
void EditName(Session& session, std::string_view question, TextFieldSpot spot) {
  const std::string answer = AskFieldValue(session, question);
  const std::string name = LeftPart(answer, static_cast<int>(spot.text.width));
  // Tested after the cut, so that an empty text is never written over a stored name.
  if (name.empty()) {
    return;
  }
  PutText(*session.file, PortRecordBase(session.port), spot, name);
}

} // namespace

void EditPortName(Session& session, const PortRecord&) {
  EditName(session, "Enter a new name for this port, maximum of 20 characters.",
           port_fields::kPortName);
}

void EditLastShipName(Session& session, const PortRecord&) {
  EditName(session, "What's the name of the last ship to dock here? (Max 20 characters)",
           port_fields::kLastShipName);
}

void EditLastRobber(Session& session, const PortRecord&) {
  const std::string answer =
      AskFieldValue(session, "Who was the last user to rob this port? (2-150, <CR> for nobody)");
  const std::int32_t base = PortRecordBase(session.port);
  // Has to come before the conversion, as an empty answer is a valid choice here and not a failed
  // number.
  if (answer.empty()) {
    PutInteger(*session.file, base, port_fields::kLastRobber, kNobody);
    return;
  }
  const std::optional<std::int16_t> robber = AnswerAsInteger(answer);
  // A typed 0 is refused although 0 is what nobody is stored as, so just the empty answer clears
  // the robber.
  if (!robber || *robber < kFirstRobber || *robber > kLastRobber) {
    ShowRefusal(session, "Must be a usernumber from 2 to 150.");
    return;
  }
  PutInteger(*session.file, base, port_fields::kLastRobber, *robber);
}

} // namespace dockward
