#pragma once

// Reading UTF-8 one character at a time, for the characters that stand for code page 437
// bytes: typed on a terminal, or given to dockward-ports.

#include <cstddef>
#include <cstdint>
#include <span>

namespace dockward {

enum class Utf8PieceKind { kCharacter, kIncomplete, kBroken };

// What the bytes begin with: a well-formed character and its length; the start of one that
// the bytes end within (length, all of them); or a broken piece, the maximal one, so that a
// good byte after it can still be read (length).
struct Utf8Piece {
  Utf8PieceKind kind = Utf8PieceKind::kBroken;
  char32_t character = 0;
  std::size_t length = 0;
};

// bytes must not be empty.
Utf8Piece DecodeUtf8Piece(std::span<const std::uint8_t> bytes);

} // namespace dockward
