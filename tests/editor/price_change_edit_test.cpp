/*
 * Each test lists edits as EditCase values: the keys typed, the port and starting record where
 * they matter, and the expected write or refusal. ExpectEdit then plays each one. Digit keys 1 to
 * 3 pick the product, and a second entry gives the percentage, so one key string carries a whole
 * dialogue.
 */
#include "editor/edit_case.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward {
namespace {

TEST(PriceChangeEditTest, RefusesTheClassZeroPortsBeforeTheQuestion) {
  for (const std::int16_t port : std::vector<std::int16_t>{1, 2, 3}) {
    for (const std::string key : {"1", "2", "3"}) {
      // The keys stop after the product choice. No percentage is supplied, because the refusal has
      // to come in place of that question.
      ExpectEdit(EditCase("port " + std::to_string(port) + " key " + key, key + "\r")
                     .OnPort(port)
                     .RefusesToAsk(refusals::kNoTradePort));
    }
  }
}

TEST(PriceChangeEditTest, AcceptsOneToOneHundredPercent) {
  // The range applies to the rounded number, and a half goes to the even neighbour: 100.5 becomes
  // 100 and passes, while 0.5 becomes 0 and is refused.
  const std::vector<EditCase> cases = {
      EditCase("1", "1\r1\r").Writes(PriceChange(0, 1)),
      EditCase("100", "1\r100\r").Writes(PriceChange(0, 100)),
      EditCase("1.5 is 2", "1\r1.5\r").Writes(PriceChange(0, 2)),
      EditCase("100.5 is 100", "1\r100.5\r").Writes(PriceChange(0, 100)),
      EditCase("50%", "1\r50%\r").Writes(PriceChange(0, 50)),
      EditCase("0", "1\r0\r").Rejects(refusals::kPercentage),
      EditCase("0.5 is 0", "1\r0.5\r").Rejects(refusals::kPercentage),
      EditCase("101", "1\r101\r").Rejects(refusals::kPercentage),
      EditCase("-5", "1\r-5\r").Rejects(refusals::kPercentage),
      EditCase("empty", "1\r\r").Rejects(refusals::kPercentage),
      EditCase("letters", "1\rabc\r").Rejects(refusals::kPercentage),
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

TEST(PriceChangeEditTest, StoresTheSignThatTheClassGivesTheProduct) {
  struct Case {
    std::string name;
    std::int16_t port;
    FieldChange before;
    std::array<std::int16_t, 3> stored;
    std::string shown_class;
  };
  // The typed 50 has no sign. Zero counts as positive: 0, 0, -5 gives 50, 50, -50. Port 4 stores
  // negatives even over positive values.
  const std::vector<Case> cases = {
      {"class 7", 10, PriceChanges(10, 25, 5), {50, 50, 50}, "7"},
      {"class 8", 10, PriceChanges(-10, -25, -5), {-50, -50, -50}, "8"},
      {"class 1", 10, PriceChanges(-10, -25, 5), {-50, -50, 50}, "1"},
      {"class 4 with zeros", 10, PriceChanges(0, 0, -5), {50, 50, -50}, "4"},
      {"the StarDock", 4, PriceChanges(10, 25, 5), {-50, -50, -50}, "9"},
  };
  for (const Case& c : cases) {
    for (std::size_t product = 0; product < 3; ++product) {
      ExpectEdit(EditCase(c.name + " product " + std::to_string(product),
                          std::to_string(product + 1) + "\r50\r")
                     .OnPort(c.port)
                     .From(c.before)
                     .Writes(PriceChange(product, c.stored[product]))
                     .Shows({"[B] Class : " + c.shown_class + " "}));
    }
  }
}

} // namespace
} // namespace dockward
