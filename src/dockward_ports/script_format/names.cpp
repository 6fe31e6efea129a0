/*
 * Turns stored code page 437 bytes into UTF-8 and back, one glyph to one byte. The two outward
 * conversions differ only in how they treat byte 0. The inward one decodes the text piece by
 * piece, maps each character to its byte and checks that it can be typed. Length is checked last,
 * so a bad character is reported ahead of a wrong length.
 */
#include "dockward_ports/script_format/names.h"

#include "services/codepage/cp437.h"
#include "services/codepage/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>

namespace dockward::ports {

namespace {

constexpr std::size_t kLongestName = 20;
constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::uint8_t kDelete = 127;

// The control bytes that dockward's line editor takes as typed characters (Ctrl-A, Ctrl-D,
// Ctrl-O, Ctrl-P, Ctrl-Q, Ctrl-S, Ctrl-V to Ctrl-Z), which the console shows as these glyphs.
constexpr std::array<std::uint8_t, 11> kTypedControlBytes = {1,  4,  15, 16, 17, 19,
                                                             22, 23, 24, 25, 26};

// Byte 1 passes through the table and 200 through the range, while 0, 2 and 127 fail both.
bool CanBeTyped(std::uint8_t byte) {
  return (byte >= kFirstPrintable && byte != kDelete) ||
         std::find(kTypedControlBytes.begin(), kTypedControlBytes.end(), byte) !=
             kTypedControlBytes.end();
}

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Pads to at least four hex digits, so é gives U+00E9; 16 bytes hold even eight digits with the
// prefix and terminator.
std::string CodePointText(char32_t character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return text;
}

// What a refusal says can be typed, with the glyphs the console shows for the control bytes.
std::string TypableCharacters() {
  std::string text = "characters 32 to 255 of code page 437 but 127, and";
  for (const std::uint8_t byte : kTypedControlBytes) {
    text += ' ';
    AppendGlyphUtf8(text, byte);
  }
  return text;
}

} // namespace

std::string NameAsUtf8(std::string_view stored) {
  std::string utf8;
  for (const char c : stored) {
    // U+0000 is a single zero byte in UTF-8, so the result can hold zeros and must be used by its
    // size, not as a C string.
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
    // Skips continuation bytes, which have the form 10xxxxxx: in é, C3 A9, the first masks to C0
    // and counts, the second to 80 and does not.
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
    if (!byte || !CanBeTyped(*byte)) {
      return {{},
              "holds " + CodePointText(piece.character) + ", which is none of the " +
                  TypableCharacters() + " that dockward can type"};
    }
    reading.stored += static_cast<char>(*byte);
    rest = rest.subspan(piece.length);
  }
  // One byte was stored per character, so twenty é pass although they take 40 bytes of UTF-8.
  if (reading.stored.empty() || reading.stored.size() > kLongestName) {
    return {{}, "is not 1 to 20 characters long"};
  }
  return reading;
}

} // namespace dockward::ports
