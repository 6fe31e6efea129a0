/*
 * On-hand stock and daily production limit each other, and these tests check both sides at their
 * edges. Two helpers build an EditCase that sets one quantity in the starting record and types the
 * other, expecting either a write or a refusal. ExpectEdit then runs each case, and cases built
 * directly cover the other products and non-numeric input.
 */
#include "editor/edit_case.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward {
namespace {

// An empty answer stands for 0. Letters would make std::stoi throw, so the case that types them is
// built without this function.
std::int16_t ValueOf(const std::string& amount) {
  return static_cast<std::int16_t>(amount.empty() ? 0 : std::stoi(amount));
}

// Fuel ore on hand, answered with amount, for a port whose fuel ore production is production.
EditCase OnHandCase(std::int16_t production, const std::string& amount, bool accepted) {
  EditCase edit("production " + std::to_string(production) + ", on hand '" + amount + "'",
                "e\r" + amount + "\r");
  edit.From(Production(0, production));
  // Only the chosen branch is evaluated, so a refused amount is never converted.
  return accepted ? edit.Writes(OnHand(0, ValueOf(amount))) : edit.Rejects(refusals::kOnHand);
}

// Fuel ore production, answered with amount, for a port with on_hand fuel ore.
EditCase ProductionCase(std::int16_t on_hand, const std::string& amount, bool accepted) {
  EditCase edit("on hand " + std::to_string(on_hand) + ", production '" + amount + "'",
                "h\r" + amount + "\r");
  edit.From(OnHand(0, on_hand));
  return accepted ? edit.Writes(Production(0, ValueOf(amount)))
                  : edit.Rejects(refusals::kProduction);
}

TEST(OnHandEditTest, AcceptsZeroToTenTimesTheProductionAndNoMoreThan32760) {
  // The upper limit is ten times the production, capped at 32760. For 3277 the product 32770 is
  // over the cap, and for 6554 it is 65540, which would wrap to 4 in 16 bits and wrongly refuse
  // 32760. A negative production leaves no acceptable amount, not even 0.
  const std::vector<EditCase> cases = {
      OnHandCase(100, "1000", true),
      OnHandCase(100, "0", true),
      OnHandCase(100, "1001", false),
      OnHandCase(100, "-1", false),
      OnHandCase(3276, "32760", true),
      OnHandCase(3276, "32761", false),
      OnHandCase(3270, "32700", true),
      OnHandCase(3270, "32701", false),
      OnHandCase(0, "0", true),
      OnHandCase(0, "1", false),
      OnHandCase(0, "", true),
      OnHandCase(-1, "0", false),
      OnHandCase(-1, "-5", false),
      OnHandCase(3277, "32760", true),
      OnHandCase(3277, "32761", false),
      OnHandCase(4000, "32760", true),
      OnHandCase(6554, "32760", true),
      OnHandCase(6554, "32761", false),
      OnHandCase(32767, "32760", true),
      OnHandCase(-32768, "0", false),
      EditCase("letters", "e\rabc\r").From(Production(0, 0)).Writes(OnHand(0, 0)),
      EditCase("organics", "f\r2000\r").Writes(OnHand(1, 2000)),
      EditCase("organics above", "f\r2001\r").Rejects(refusals::kOnHand),
      EditCase("equipment", "g\r3000\r").Writes(OnHand(2, 3000)),
      EditCase("equipment above", "g\r3001\r").Rejects(refusals::kOnHand),
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

TEST(ProductionEditTest, AcceptsTheRoundedTenthOfTheStockUpTo3270) {
  // The lower limit is a tenth of the stock with halves going to the even number: 1005 gives 100,
  // but 1015 gives 102. At 32706 it rounds to 3271, above the fixed maximum of 3270, so no
  // production fits. Negative stock lowers the limit no further than 0.
  const std::vector<EditCase> cases = {
      ProductionCase(1000, "100", true),
      ProductionCase(1000, "3270", true),
      ProductionCase(1000, "99", false),
      ProductionCase(1000, "3271", false),
      ProductionCase(1005, "100", true),
      ProductionCase(1005, "99", false),
      ProductionCase(1015, "102", true),
      ProductionCase(1015, "101", false),
      ProductionCase(1006, "101", true),
      ProductionCase(1006, "100", false),
      ProductionCase(32705, "3270", true),
      ProductionCase(32705, "3269", false),
      ProductionCase(32706, "3270", false),
      ProductionCase(32767, "3270", false),
      ProductionCase(5, "", true),
      ProductionCase(6, "", false),
      ProductionCase(-100, "0", true),
      ProductionCase(-100, "-1", false),
      ProductionCase(-32768, "0", true),
      EditCase("organics", "i\r60\r").Writes(Production(1, 60)),
      EditCase("organics below", "i\r59\r").Rejects(refusals::kProduction),
      EditCase("equipment", "j\r70\r").Writes(Production(2, 70)),
      EditCase("equipment below", "j\r69\r").Rejects(refusals::kProduction),
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

} // namespace
} // namespace dockward
