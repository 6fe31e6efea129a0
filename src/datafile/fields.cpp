/*
 * Moves 16-bit integers and length-prefixed texts between program values and record bytes, either
 * straight through the data file or within a record's bytes held in memory. Both routes share the
 * helpers for byte order, cutting and padding, so they agree on the stored form. For the file,
 * base is a 1-based position to which a field's offset is added; in memory the offset alone
 * indexes the bytes.
 */
#include "datafile/fields.h"

#include "services/conversion/text.h"

#include <algorithm>
#include <array>

namespace dockward {

namespace {

// The bytes are joined as an unsigned value before the sign is read: 0x90, 0x01 gives 400 and
// 0xFF, 0xFF gives -1.
std::int16_t IntegerOf(std::span<const std::uint8_t, 2> bytes) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8));
}

std::array<std::uint8_t, 2> BytesOf(std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  return {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)};
}

// The characters of a text field as written: the text cut to the width, NUL bytes after it.
std::string StoredCharacters(TextFieldSpot spot, std::string_view text) {
  const std::string kept = LeftPart(text, static_cast<int>(spot.text.width));
  return kept + RepeatChar(static_cast<int>(spot.text.width - kept.size()), 0);
}

// A 25-character name in a 20-wide field counts as 20, in step with the cut characters.
std::uint8_t StoredLength(TextFieldSpot spot, std::string_view text) {
  return static_cast<std::uint8_t>(std::min(text.size(), spot.text.width));
}

// The span views the string's own storage, so the string must outlive it; PutText holds it in a
// local.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace

std::int16_t GetInteger(DataFile& file, std::int32_t base, FieldSpot spot) {
  std::array<std::uint8_t, 2> bytes{};
  GetField(file, base + spot.offset, bytes);
  return IntegerOf(bytes);
}

void PutInteger(DataFile& file, std::int32_t base, FieldSpot spot, std::int16_t value) {
  PutField(file, base + spot.offset, BytesOf(value));
}

void GetText(DataFile& file, std::int32_t base, TextFieldSpot spot, std::string& text) {
  std::array<std::uint8_t, 1> length{};
  GetField(file, base + spot.length.offset, length);
  // No text field is wider than a length byte can count.
  std::array<std::uint8_t, 255> buffer{};
  const auto characters = std::span(buffer).first(std::min(spot.text.width, buffer.size()));
  GetField(file, base + spot.text.offset, characters);
  // A length byte of 200 in a 20-wide field keeps 20 characters.
  const std::size_t kept = std::min<std::size_t>(length[0], characters.size());
  text.assign(reinterpret_cast<const char*>(characters.data()), kept);
  text.resize(spot.text.width, ' ');
}

void PutText(DataFile& file, std::int32_t base, TextFieldSpot spot, std::string_view text) {
  const std::string characters = StoredCharacters(spot, text);
  const std::array<std::uint8_t, 1> length = {StoredLength(spot, text)};
  PutField(file, base + spot.length.offset, length);
  PutField(file, base + spot.text.offset, BytesOf(characters));
}

// The record must reach offset + 2 bytes: the robber at 117 needs 119.
std::int16_t IntegerIn(std::span<const std::uint8_t> record, FieldSpot spot) {
  return IntegerOf(record.subspan(static_cast<std::size_t>(spot.offset)).first<2>());
}

void SetIntegerIn(std::span<std::uint8_t> record, FieldSpot spot, std::int16_t value) {
  const std::array<std::uint8_t, 2> bytes = BytesOf(value);
  std::copy(bytes.begin(), bytes.end(), record.begin() + spot.offset);
}

// The view points into record and lasts only as long as those bytes.
std::string_view TextIn(std::span<const std::uint8_t> record, TextFieldSpot spot) {
  const std::size_t length =
      std::min<std::size_t>(record[static_cast<std::size_t>(spot.length.offset)], spot.text.width);
  return {reinterpret_cast<const char*>(record.data()) + spot.text.offset, length};
}

// The padding overwrites the field's whole width, so a shorter text leaves no tail of the old one.
void SetTextIn(std::span<std::uint8_t> record, TextFieldSpot spot, std::string_view text) {
  const std::string characters = StoredCharacters(spot, text);
  record[static_cast<std::size_t>(spot.length.offset)] = StoredLength(spot, text);
  std::copy(characters.begin(), characters.end(), record.begin() + spot.text.offset);
}

} // namespace dockward
