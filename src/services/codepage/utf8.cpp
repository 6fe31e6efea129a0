#include "services/codepage/utf8.h"

#include <algorithm>
#include <array>

namespace dockward {

namespace {

// The well-formed UTF-8 lead bytes: how many continuation bytes follow, the range the first
// of them must lie in (which rules out overlong forms, surrogates and values past U+10FFFF),
// and the bits of the lead byte that belong to the character.
struct Utf8Lead {
  std::uint8_t first;
  std::uint8_t last;
  std::size_t continuations;
  std::uint8_t second_low;
  std::uint8_t second_high;
  std::uint8_t value_bits;
};

constexpr std::array<Utf8Lead, 9> kUtf8Leads{{
    {0x00, 0x7F, 0, 0x00, 0x00, 0x7F},
    {0xC2, 0xDF, 1, 0x80, 0xBF, 0x1F},
    {0xE0, 0xE0, 2, 0xA0, 0xBF, 0x0F},
    {0xE1, 0xEC, 2, 0x80, 0xBF, 0x0F},
    {0xED, 0xED, 2, 0x80, 0x9F, 0x0F},
    {0xEE, 0xEF, 2, 0x80, 0xBF, 0x0F},
    {0xF0, 0xF0, 3, 0x90, 0xBF, 0x07},
    {0xF1, 0xF3, 3, 0x80, 0xBF, 0x07},
    {0xF4, 0xF4, 3, 0x80, 0x8F, 0x07},
}};

} // namespace

Utf8Piece DecodeUtf8Piece(std::span<const std::uint8_t> bytes) {
  const std::uint8_t lead = bytes[0];
  const auto form = std::ranges::find_if(
      kUtf8Leads, [&](const Utf8Lead& entry) { return lead >= entry.first && lead <= entry.last; });
  if (form == kUtf8Leads.end()) {
    return {Utf8PieceKind::kBroken, 0, 1};
  }
  auto character = static_cast<char32_t>(lead & form->value_bits);
  for (std::size_t index = 1; index <= form->continuations; ++index) {
    if (index == bytes.size()) {
      return {Utf8PieceKind::kIncomplete, 0, index};
    }
    const std::uint8_t low = index == 1 ? form->second_low : std::uint8_t{0x80};
    const std::uint8_t high = index == 1 ? form->second_high : std::uint8_t{0xBF};
    if (bytes[index] < low || bytes[index] > high) {
      return {Utf8PieceKind::kBroken, 0, index};
    }
    character = (character << 6) | (bytes[index] & 0x3Fu);
  }
  return {Utf8PieceKind::kCharacter, character, form->continuations + 1};
}

} // namespace dockward
