/*
 * Checks how port names pass between stored bytes, one per character, and UTF-8 text. The first
 * test sends each of the 256 byte values out through NameAsUtf8 and back through ReadNameToStore,
 * and also looks at NameOnScreen. The second gives ReadNameToStore whole names and expects either
 * stored bytes or a problem.
 */
#include "dockward_ports/script_format/names.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace dockward::ports {
namespace {

TEST(NamesTest, EveryByteHasItsOwnCharacterAndTheTypableOnesComeBack) {
  std::set<std::string> seen;
  // An int, because an 8-bit counter could never pass 255 and the loop would not end.
  for (int byte = 0; byte <= 255; ++byte) {
    SCOPED_TRACE(byte);
    const std::string stored(1, static_cast<char>(byte));
    const std::string utf8 = NameAsUtf8(stored);
    EXPECT_TRUE(seen.insert(utf8).second) << "two bytes read the same";
    EXPECT_EQ(CharacterCount(utf8), 1U);
    const NameReading back = ReadNameToStore(utf8);
    // What typing stores in dockward: the printable bytes, and the control keys it types as
    // characters.
    const std::set<int> typed_controls = {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26};
    // Lets 234 bytes through: 32 to 255 without 127 are 223, and 11 control values join them. The
    // other 22 must give a problem.
    if ((byte >= 32 && byte != 127) || typed_controls.contains(byte)) {
      EXPECT_EQ(back.problem, "");
      EXPECT_EQ(back.stored, stored);
    } else {
      EXPECT_NE(back.problem, "");
    }
    // On a screen, byte 0 shows as a blank and no byte as a control character.
    const std::string shown = NameOnScreen(stored);
    EXPECT_EQ(shown, byte == 0 ? " " : utf8);
    EXPECT_GE(static_cast<unsigned char>(shown[0]), 32);
  }
}

TEST(NamesTest, ANameToStoreIs1To20TypableCharacters) {
  struct Case {
    std::string utf8;
    std::string stored; // empty: refused
  };
  const std::vector<Case> cases = {
      {"Abc", "Abc"},
      {"   ", "   "},
      {"\u2591\u00e9\u00a0", "\xb0\x82\xff"},
      {"12345678901234567890", "12345678901234567890"},
      {"\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588"
       "\u2588\u2588\u2588\u2588\u2588",
       std::string(20, '\xdb')},
      {"", ""},
      {"123456789012345678901", ""},
      {"a\tb", ""},
      {"\u263a\u2666\u263c\u25ba\u25c4\u203c\u25ac\u21a8\u2191\u2193\u2192",
       "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a"},
      {"\u263b", ""},
      {"\u2190", ""},
      {"\u2302", ""},
      {std::string("a\0b", 3), ""},
      {"\u4e00", ""},
      {"\xff", ""},
      {"\xc3", ""},
      {"\xed\xa0\x80", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const NameReading reading = ReadNameToStore(c.utf8);
    EXPECT_EQ(reading.stored, c.stored);
    // Exactly one of problem and stored is empty in each reading.
    EXPECT_EQ(reading.problem.empty(), !c.stored.empty()) << reading.problem;
  }
}

} // namespace
} // namespace dockward::ports
