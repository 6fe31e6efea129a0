/*
 * Gives a port a new class and stores its price changes again to match, as the class decides which
 * of them are negative.
 */
#include "datafile/fields.h"
#include "datafile/port_class.h"
#include "editor/command_prompt.h"
#include "editor/edits.h"

namespace dockward {

namespace {

constexpr std::int16_t kLastFixedClassPort = 4;

} // namespace

void EditClass(Session& session, const PortRecord& record) {
  // Ports up to 4 are turned away before the question, so nothing typed can reach their class.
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
  // The record still holds the price changes as loaded; without this loop the file would pair the
  // new class with the old class's signs.
  for (Product product : kProducts) {
    PutInteger(*session.file, base, port_fields::kPriceChange[IndexOf(product)],
               StoredPriceChange(record.price_change[IndexOf(product)], pattern[IndexOf(product)]));
  }
}

} // namespace dockward
