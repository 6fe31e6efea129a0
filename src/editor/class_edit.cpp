#include "datafile/fields.h"
#include "datafile/port_class.h"
#include "editor/command_prompt.h"
#include "editor/edits.h"

namespace dockward {

namespace {

constexpr std::int16_t kLastFixedClassPort = 4;

// 16-bit negation: -32768 stays -32768.
std::int16_t Negate(std::int16_t value) {
  return static_cast<std::int16_t>(-static_cast<std::uint16_t>(value));
}

} // namespace

void EditClass(Session& session, const PortRecord& record) {
  if (session.port <= kLastFixedClassPort) {
    ShowRefusal(session, "You can't change the classes of the StarDock or Class 0 ports.");
    return;
  }
  const std::optional<std::int16_t> chosen =
      AnswerAsInteger(AskFieldValue(session, "What class should this port be?"));
  if (!chosen || *chosen < kFirstTradingClass || *chosen > kLastTradingClass) {
    ShowRefusal(session, "Invalid Port Class (1-8 only)");
    return;
  }
  const std::int32_t base = PortRecordBase(session.port);
  PutInteger(*session.file, base, port_fields::kStoredClass, *chosen);
  const TradePattern pattern = PatternFromClass(*chosen);
  for (Product product : kProducts) {
    const std::int16_t magnitude = record.price_change[IndexOf(product)];
    PutInteger(*session.file, base, port_fields::kPriceChange[IndexOf(product)],
               pattern[IndexOf(product)] ? Negate(magnitude) : magnitude);
  }
}

} // namespace dockward
