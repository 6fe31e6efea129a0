// Code page 437 against a chart of its glyphs written out here, 32 bytes a row, apart from the
// program's own table: a glyph in the wrong place shows as a byte that names another.

#include "services/codepage/cp437.h"
#include "services/codepage/utf8.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dockward {
namespace {

constexpr std::array<std::u32string_view, 8> kChart = {
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼",  U" !\"#$%&'()*+,-./0123456789:;<=>?",
    U"@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_", U"`abcdefghijklmnopqrstuvwxyz{|}~⌂",
    U"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  U"áíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  U"αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

constexpr int kBytes = 256;
constexpr std::size_t kRowLength = 32;
constexpr std::uint8_t kBlank = 32;
constexpr char32_t kLastCodePoint = 0x10FFFF;

char32_t ChartGlyph(int byte) {
  const auto index = static_cast<std::size_t>(byte);
  return kChart.at(index / kRowLength).at(index % kRowLength);
}

// The byte of each glyph of the chart. Byte 0 shows as a blank, but a blank is byte 32.
std::map<char32_t, std::uint8_t> ChartBytes() {
  std::map<char32_t, std::uint8_t> bytes;
  for (int byte = 0; byte < kBytes; ++byte) {
    bytes[ChartGlyph(byte)] = static_cast<std::uint8_t>(byte);
  }
  return bytes;
}

TEST(Cp437Test, ChartHasEveryByte) {
  for (const std::u32string_view row : kChart) {
    EXPECT_EQ(row.size(), kRowLength);
  }
}

TEST(Cp437Test, EveryByteShowsTheGlyphOfTheChart) {
  for (int byte = 0; byte < kBytes; ++byte) {
    EXPECT_EQ(GlyphOf(static_cast<std::uint8_t>(byte)), ChartGlyph(byte)) << "byte " << byte;
  }
}

TEST(Cp437Test, EveryGlyphGivesItsByteBackAndByteZeroTheBlank) {
  for (int byte = 0; byte < kBytes; ++byte) {
    const std::uint8_t expected = byte == 0 ? kBlank : static_cast<std::uint8_t>(byte);
    EXPECT_EQ(ByteOfGlyph(GlyphOf(static_cast<std::uint8_t>(byte))), expected) << "byte " << byte;
  }
}

// Every character that is no glyph of the chart has no byte: none is typed as a byte that
// shows something else.
TEST(Cp437Test, EveryCodePointHasTheByteOfTheChartOrNone) {
  const std::map<char32_t, std::uint8_t> chart_bytes = ChartBytes();
  for (char32_t character = 0; character <= kLastCodePoint; ++character) {
    const auto in_chart = chart_bytes.find(character);
    const std::optional<std::uint8_t> expected =
        in_chart != chart_bytes.end() ? std::optional(in_chart->second) : std::nullopt;
    ASSERT_EQ(ByteOfGlyph(character), expected)
        << "U+" << std::hex << static_cast<std::uint32_t>(character);
  }
}

// The UTF-8 of each glyph is one whole character, the glyph itself.
TEST(Cp437Test, EveryGlyphInUtf8ReadsBackAsTheGlyph) {
  for (int byte = 0; byte < kBytes; ++byte) {
    std::string utf8;
    AppendGlyphUtf8(utf8, static_cast<std::uint8_t>(byte));
    const Utf8Piece piece =
        DecodeUtf8Piece(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
    EXPECT_EQ(piece.kind, Utf8PieceKind::kCharacter) << "byte " << byte;
    EXPECT_EQ(piece.character, ChartGlyph(byte)) << "byte " << byte;
    EXPECT_EQ(piece.length, utf8.size()) << "byte " << byte;
  }
}

} // namespace
} // namespace dockward
