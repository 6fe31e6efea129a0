/*
 * Runs the class edit from typed "b" to the next screen, with ExpectEdit comparing the whole data
 * file and the shown class. The cases cover ports that refuse the question, rounding and limits of
 * the answer, and how the new class sets the signs of the three price changes while their
 * magnitudes stay.
 */
#include "editor/edit_case.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dockward {
namespace {

TEST(ClassEditTest, RefusesPortsOneToFourBeforeTheQuestion) {
  for (const std::int16_t port : std::vector<std::int16_t>{1, 2, 3, 4}) {
    // No answer follows "b". If the edit did ask, the "q" that ExpectEdit adds would be taken as
    // the answer and the run would end in an error.
    ExpectEdit(EditCase("port " + std::to_string(port), "b\r")
                   .OnPort(port)
                   .RefusesToAsk(refusals::kFixedClassPort));
  }
  ExpectEdit(
      EditCase("port 5", "b\r7\r").OnPort(5).Writes(And(StoredClass(7), PriceChanges(10, 25, 5))));
}

TEST(ClassEditTest, AcceptsClassesOneToEightAfterRounding) {
  const FieldChange class_8 = And(StoredClass(8), PriceChanges(-10, -25, -5));
  // Rounding comes before the range check and sends halves to the even number: 8.5 becomes 8 and
  // is accepted, 0.5 becomes 0 and is refused.
  const std::vector<EditCase> cases = {
      EditCase("7.6 is 8", "b\r7.6\r").Writes(class_8),
      EditCase("8.5 is 8", "b\r8.5\r").Writes(class_8),
      EditCase("1", "b\r1\r").Writes(And(StoredClass(1), PriceChanges(-10, -25, 5))),
      EditCase("0", "b\r0\r").Rejects(refusals::kClass),
      EditCase("9", "b\r9\r").Rejects(refusals::kClass),
      EditCase("0.5 is 0", "b\r0.5\r").Rejects(refusals::kClass),
      EditCase("-3", "b\r-3\r").Rejects(refusals::kClass),
      EditCase("empty", "b\r\r").Rejects(refusals::kClass),
      EditCase("letters", "b\rabc\r").Rejects(refusals::kClass),
  };
  for (const EditCase& edit : cases) {
    ExpectEdit(edit);
  }
}

TEST(ClassEditTest, SetsTheSignsOfTheClassOnTheMagnitudes) {
  struct Case {
    std::string name;
    std::int16_t port_class;
    FieldChange before;
    FieldChange price_changes;
    std::string shown_class;
  };
  const FieldChange signs = PriceChanges(5, -7, 9);
  // The screen works out the class from the signs, not from the stored number. Zero counts as
  // positive, so 0, -7, -9 shows class 3 although 8 is stored. -32768 has no positive 16-bit
  // counterpart and stays negative, so class 7 shows as 6. An empty change leaves BaseRecord as it
  // is.
  const std::vector<Case> cases = {
      {"class 1", 1, signs, PriceChanges(-5, -7, 9), "1"},
      {"class 2", 2, signs, PriceChanges(-5, 7, -9), "2"},
      {"class 3", 3, signs, PriceChanges(5, -7, -9), "3"},
      {"class 4", 4, signs, PriceChanges(5, 7, -9), "4"},
      {"class 5", 5, signs, PriceChanges(5, -7, 9), "5"},
      {"class 6", 6, signs, PriceChanges(-5, 7, 9), "6"},
      {"class 7", 7, signs, PriceChanges(5, 7, 9), "7"},
      {"class 8", 8, signs, PriceChanges(-5, -7, -9), "8"},
      {"the class shown", 4, {}, PriceChanges(10, 25, -5), "4"},
      {"a zero stays zero", 8, PriceChanges(0, 7, 9), PriceChanges(0, -7, -9), "3"},
      {"-32768 under P", 7, PriceChanges(-32768, 7, 9), PriceChanges(-32768, 7, 9), "6"},
      {"-32768 under N", 8, PriceChanges(-32768, 7, 9), PriceChanges(-32768, -7, -9), "8"},
  };
  for (const Case& c : cases) {
    ExpectEdit(EditCase(c.name, "b\r" + std::to_string(c.port_class) + "\r")
                   .From(c.before)
                   .Writes(And(StoredClass(c.port_class), c.price_changes))
                   .Shows({"[B] Class : " + c.shown_class + " "}));
  }
}

} // namespace
} // namespace dockward
