// UTF-8 read one character at a time, at every code point and every lead byte, against an
// encoder of this test's own.

#include "services/codepage/utf8.h"
#include "support/case_names.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

namespace dockward {
namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

std::vector<std::uint8_t> Encoded(char32_t character) {
  const auto bits = [&](int shift, std::uint32_t mark) {
    return static_cast<std::uint8_t>(mark | ((character >> shift) & 0x3Fu));
  };
  if (character < 0x80) {
    return {static_cast<std::uint8_t>(character)};
  }
  if (character < 0x800) {
    return {static_cast<std::uint8_t>(0xC0 | (character >> 6)), bits(0, 0x80)};
  }
  if (character < 0x10000) {
    return {static_cast<std::uint8_t>(0xE0 | (character >> 12)), bits(6, 0x80), bits(0, 0x80)};
  }
  return {static_cast<std::uint8_t>(0xF0 | (character >> 18)), bits(12, 0x80), bits(6, 0x80),
          bits(0, 0x80)};
}

bool IsSurrogate(char32_t character) {
  return character >= kFirstSurrogate && character <= kLastSurrogate;
}

// Each character is read whole with its length, and each start of it, cut where the input
// ends, is incomplete over all its bytes. A surrogate written as UTF-8 is broken after its
// lead byte.
TEST(Utf8Test, EveryCodePointReadsBackWholeAndEachStartOfItIsIncomplete) {
  for (char32_t character = 0; character <= kLastCodePoint; ++character) {
    const std::vector<std::uint8_t> bytes = Encoded(character);
    const auto code = static_cast<std::uint32_t>(character);
    const Utf8Piece piece = DecodeUtf8Piece(bytes);
    if (IsSurrogate(character)) {
      ASSERT_EQ(piece.kind, Utf8PieceKind::kBroken) << std::hex << code;
      ASSERT_EQ(piece.length, 1U) << std::hex << code;
      continue;
    }
    ASSERT_EQ(piece.kind, Utf8PieceKind::kCharacter) << std::hex << code;
    ASSERT_EQ(piece.character, character) << std::hex << code;
    ASSERT_EQ(piece.length, bytes.size()) << std::hex << code;
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      const Utf8Piece start = DecodeUtf8Piece(std::span(bytes).first(cut));
      ASSERT_EQ(start.kind, Utf8PieceKind::kIncomplete) << std::hex << code << " " << cut;
      ASSERT_EQ(start.length, cut) << std::hex << code << " " << cut;
    }
  }
}

// A byte that no character begins with is one broken piece by itself; with a lead byte
// alone the input ends inside a character.
TEST(Utf8Test, EveryByteAloneIsACharacterTheStartOfOneOrBroken) {
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    const Utf8Piece piece = DecodeUtf8Piece(std::span(&byte, 1));
    EXPECT_EQ(piece.length, 1U) << value;
    if (value < 0x80) {
      EXPECT_EQ(piece.kind, Utf8PieceKind::kCharacter) << value;
      EXPECT_EQ(piece.character, static_cast<char32_t>(value)) << value;
    } else if (value >= 0xC2 && value <= 0xF4) {
      EXPECT_EQ(piece.kind, Utf8PieceKind::kIncomplete) << value;
    } else {
      EXPECT_EQ(piece.kind, Utf8PieceKind::kBroken) << value;
    }
  }
}

struct BrokenCase {
  std::string_view what;
  std::vector<std::uint8_t> bytes;
  std::size_t length; // of the maximal broken piece
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
  *out << c.what;
}

class Utf8BrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(Utf8BrokenTest, BreaksAtTheFirstByteThatCannotFollow) {
  const Utf8Piece piece = DecodeUtf8Piece(GetParam().bytes);
  EXPECT_EQ(piece.kind, Utf8PieceKind::kBroken) << GetParam().what;
  EXPECT_EQ(piece.length, GetParam().length) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, Utf8BrokenTest,
    ::testing::Values(BrokenCase{"overlong two bytes", {0xC0, 0xAF}, 1},
                      BrokenCase{"overlong three bytes", {0xE0, 0x9F, 0xBF}, 1},
                      BrokenCase{"overlong four bytes", {0xF0, 0x8F, 0xBF, 0xBF}, 1},
                      BrokenCase{"past the last code point", {0xF4, 0x90, 0x80, 0x80}, 1},
                      BrokenCase{"lead byte past F4", {0xF5, 0x80, 0x80, 0x80}, 1},
                      BrokenCase{"a continuation alone", {0x80, 0x41}, 1},
                      BrokenCase{"ASCII in place of the second byte", {0xC3, 0x41}, 1},
                      BrokenCase{"ASCII in place of the third byte", {0xE2, 0x82, 0x41}, 2},
                      BrokenCase{"ASCII in place of the fourth byte", {0xF0, 0x9F, 0x98, 0x41}, 3},
                      BrokenCase{"a lead byte in place of a continuation", {0xE2, 0xE2, 0x82}, 1}),
    test::NameFromPrintout());

} // namespace
} // namespace dockward
