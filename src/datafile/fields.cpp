#include "datafile/fields.h"

#include "services/conversion/text.h"

#include <algorithm>
#include <array>

namespace dockward {

namespace {

// The bytes of an integer field, as wide as the widest one.
using IntegerBytes = std::array<std::uint8_t, 2>;

// bytes holds the field's width of bytes, least significant first: a one-byte field is
// unsigned.
std::int16_t IntegerOf(std::span<const std::uint8_t> bytes) {
  const unsigned high = bytes.size() == 2 ? bytes[1] : 0U;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | high << 8));
}

// The value's bytes, least significant first; a field takes as many as its width.
IntegerBytes BytesOf(std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  return {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)};
}

std::span<const std::uint8_t> FieldBytes(const IntegerBytes& bytes, IntegerSpot spot) {
  return std::span(bytes).first(spot.width);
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

std::int16_t GetInteger(DataFile& file, std::int32_t base, IntegerSpot spot) {
  IntegerBytes bytes{};
  const auto field = std::span(bytes).first(spot.width);
  GetField(file, base + spot.offset, field);
  return IntegerOf(field);
}

void PutInteger(DataFile& file, std::int32_t base, IntegerSpot spot, std::int16_t value) {
  PutField(file, base + spot.offset, FieldBytes(BytesOf(value), spot));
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

std::int16_t IntegerIn(std::span<const std::uint8_t> record, IntegerSpot spot) {
  return IntegerOf(record.subspan(static_cast<std::size_t>(spot.offset), spot.width));
}

void SetIntegerIn(std::span<std::uint8_t> record, IntegerSpot spot, std::int16_t value) {
  const IntegerBytes bytes = BytesOf(value);
  std::ranges::copy(FieldBytes(bytes, spot), record.begin() + spot.offset);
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
