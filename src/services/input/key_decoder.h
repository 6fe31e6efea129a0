#pragma once

// Turns the bytes that a terminal sends into keys and the modifiers held with them: bytes,
// the escape sequences of the cursor, editing and function keys, and UTF-8 characters.

#include "services/input/keys.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace dockward {

// How long the bytes of one key may lag behind each other: longer than a terminal (or a
// terminal multiplexer) takes to send one sequence, shorter than a person takes to press Esc
// and then another key.
inline constexpr int kSequenceTimeoutMs = 50;

struct DecodedKey {
  Key key;
  std::size_t length = 0; // how many bytes from the front the key took
};

// The key that bytes (at least one) begin with. While more_may_follow, nothing when bytes
// are the start of a longer sequence or character; once the short wait for a further byte
// has passed, always a key.
std::optional<DecodedKey> DecodeKey(std::span<const std::uint8_t> bytes, bool more_may_follow);

// The key of a single byte without escape sequences or UTF-8: the byte itself, with nothing
// held. Redirected input is read this way.
Key KeyOfByte(std::uint8_t byte);

} // namespace dockward
