/*
 * Turns stored names into UTF-8 and UTF-8 from a script into the bytes to store. The two outgoing
 * functions map byte by byte through the glyphs of code page 437 and differ only in how they treat
 * a zero byte. ReadNameToStore goes the other way, one decoded piece at a time, and gives either
 * the bytes or a problem, never both.
 */
#include "dockward_ports/names.h"

#include "services/codepage/cp437.h"
#include "services/codepage/utf8.h"

#include <cstdint>
#include <cstdio>
#include <span>

namespace dockward::ports {

namespace {

constexpr std::size_t kLongestName = 20;
constexpr std::uint8_t kFirstTypable = 32;
constexpr std::uint8_t kDelete = 127;

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string CodePointText(char32_t character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return text;
}

} // namespace

std::string NameAsUtf8(std::string_view stored) {
  std::string utf8;
  for (const char c : stored) {
    // Zero stays a zero byte here, while NameOnScreen passes it to the glyph mapping like the
    // rest.
    if (c == '\0') {
      utf8 += '\0';
    } else {
      AppendGlyphUtf8(utf8, static_cast<std::uint8_t>(c));
    }
  }
  return utf8;
}

std::string NameOnScreen(std::string_view stored) {
  std::string utf8;
  for (const char c : stored) {
    AppendGlyphUtf8(utf8, static_cast<std::uint8_t>(c));
  }
  return utf8;
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) {
    // Continuation bytes have the form 10xxxxxx and add nothing: é is C3 A9, and only C3 counts.
    count += (static_cast<std::uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

NameReading ReadNameToStore(std::string_view utf8) {
  NameReading reading;
  std::span<const std::uint8_t> rest = BytesOf(utf8);
  while (!rest.empty()) {
    const Utf8Piece piece = DecodeUtf8Piece(rest);
    if (piece.kind != Utf8PieceKind::kCharacter) {
      return {{}, "is not valid UTF-8"};
    }
    const std::optional<std::uint8_t> byte = ByteOfGlyph(piece.character);
    // What passes is 32 to 126 and 128 to 255.
    if (!byte || *byte < kFirstTypable || *byte == kDelete) {
      return {{},
              "holds " + CodePointText(piece.character) +
                  ", which is no character of code page 437 that can be typed"};
    }
    reading.stored += static_cast<char>(*byte);
    rest = rest.subspan(piece.length);
  }
  // The limit counts stored bytes, not input bytes: twenty é are 40 bytes of UTF-8 but 20 stored,
  // and pass.
  if (reading.stored.empty() || reading.stored.size() > kLongestName) {
    return {{}, "is not 1 to 20 characters long"};
  }
  return reading;
}

} // namespace dockward::ports
