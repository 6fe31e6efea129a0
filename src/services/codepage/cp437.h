#pragma once

// The glyphs of code page 437, the console's character set.

#include <cstdint>
#include <optional>
#include <string>

namespace dockward {

// The Unicode character that shows byte on the console; byte 0 shows as a blank.
char32_t GlyphOf(std::uint8_t byte);
// The byte whose glyph is the character, for a typed character beyond ASCII.
std::optional<std::uint8_t> ByteOfGlyph(char32_t character);
// Appends the glyph of byte as UTF-8.
void AppendGlyphUtf8(std::string& out, std::uint8_t byte);

} // namespace dockward
