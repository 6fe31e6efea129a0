/*
 * Sets the largest price change of one product from a percentage typed without a sign; the sign
 * comes from the port's class.
 */
#include "datafile/fields.h"
#include "datafile/port_class.h"
#include "editor/command_prompt.h"
#include "editor/edits.h"

namespace dockward {

namespace {

constexpr std::int16_t kLeastPercentage = 1;
constexpr std::int16_t kMostPercentage = 100;

} // namespace

void EditPriceChange(Session& session, const PortRecord& record, Product product) {
  // Without a trading class there is no pattern to take a sign from, so the port is refused before
  // the question.
  if (record.port_class == kNoTradeClass) {
    ShowRefusal(session, "Pricing is irrelevant on Class 0 ports. They don't trade product.");
    return;
  }
  const std::optional<std::int16_t> percentage = AnswerAsInteger(AskFieldValue(
      session, "What should the maximum change in price be, percentagewise? (1-100)"));
  if (!percentage || *percentage < kLeastPercentage || *percentage > kMostPercentage) {
    ShowRefusal(session, "This is a percentage, it must be at least 1 and no more than 100.");
    return;
  }
  // The class is the one loaded in this pass, and true in its pattern marks a product whose change
  // is stored as negative.
  const bool negative = PatternFromClass(record.port_class)[IndexOf(product)];
  PutInteger(*session.file, PortRecordBase(session.port),
             port_fields::kPriceChange[IndexOf(product)], StoredPriceChange(*percentage, negative));
}

} // namespace dockward
