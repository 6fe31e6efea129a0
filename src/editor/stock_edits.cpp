/*
 * Edits a product's amount on hand and its daily production, each checked against the other as
 * loaded: stock may be at most ten times production. The order of two edits therefore matters.
 * With a production of 400, a stock of 5000 is refused until production has been raised to 500,
 * and production can't drop to 300 while 4000 are on hand.
 */
#include "datafile/fields.h"
#include "editor/command_prompt.h"
#include "editor/edits.h"
#include "services/conversion/numeric.h"

#include <array>

namespace dockward {

namespace {

constexpr std::int32_t kStockPerDailyProduction = 10;
constexpr std::int16_t kMostOnHand = 32760;
constexpr std::int16_t kMostProduction = 3270;

constexpr std::string_view kOnHandNote =
    "(Note: must be no more than ten times the production per day)";

// Indexed by IndexOf(product), as are the arrays below, so their order must stay that of the
// products.
constexpr std::array<std::string_view, 3> kOnHandQuestions = {
    "How much Fuel Ore should this port have available to trade?",
    "How much Organics should this port have available to trade?",
    "How much Equipment should this port have available to trade?",
};

constexpr std::array<std::string_view, 3> kProductionQuestions = {
    "How much Fuel Ore should this port produce every day?",
    "How much Organics should this port produce every day?",
    "How much Equipment should this port produce every day?",
};

// The fuel ore note has its "be"; the other two have never had it.
constexpr std::array<std::string_view, 3> kProductionNotes = {
    "(Note: must be no less than 1/10 of the total available, no more than 3270)",
    "(Note: must no less than 1/10 of the total available, no more than 3270)",
    "(Note: must no less than 1/10 of the total available, no more than 3270)",
};

} // namespace

void EditOnHand(Session& session, const PortRecord& record, Product product) {
  const std::size_t index = IndexOf(product);
  const std::optional<std::int16_t> amount =
      AnswerAsInteger(AskFieldValue(session, kOnHandQuestions[index], kOnHandNote));
  // Held in 32 bits, as ten times a 16-bit production can pass 32767: 3277 gives 32770, and then
  // kMostOnHand is the tighter limit.
  const std::int32_t limit = kStockPerDailyProduction * record.production[index];
  if (!amount || *amount > limit || *amount > kMostOnHand || *amount < 0) {
    ShowRefusal(session,
                "It must be at least 0 and no greater than ten times the daily production.");
    return;
  }
  PutInteger(*session.file, PortRecordBase(session.port), port_fields::kOnHand[index], *amount);
}

void EditProduction(Session& session, const PortRecord& record, Product product) {
  const std::size_t index = IndexOf(product);
  const std::optional<std::int16_t> amount =
      AnswerAsInteger(AskFieldValue(session, kProductionQuestions[index], kProductionNotes[index]));
  // The division is done in double so that a fraction reaches RoundToInteger instead of being cut
  // off; 4000 on hand gives a floor of 400.
  const std::int16_t floor =
      RoundToInteger(static_cast<double>(record.on_hand[index]) / kStockPerDailyProduction);
  // A negative stored stock gives a negative floor, so the test against 0 is needed as well.
  if (!amount || *amount > kMostProduction || *amount < floor || *amount < 0) {
    ShowRefusal(session, "Must be at least 0 and no less than the total available divided by ten.");
    return;
  }
  PutInteger(*session.file, PortRecordBase(session.port), port_fields::kProduction[index], *amount);
}

} // namespace dockward
