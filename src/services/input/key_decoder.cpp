#include "services/input/key_decoder.h"

#include "services/codepage/cp437.h"
#include "services/codepage/utf8.h"
#include "services/console/control_bytes.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace dockward {

namespace {

// ---- The tables ----------------------------------------------------------------------------

struct ControlByteKey {
  std::uint8_t byte;
  KeyName name; // kCharacter: the byte is typed like a printable character
};

constexpr std::array<ControlByteKey, 33> kControlByteKeys{{
    {0, KeyName::kNoEffect},      // Ctrl-@, Ctrl-Space
    {1, KeyName::kCharacter},     // Ctrl-A
    {2, KeyName::kWordLeft},      // Ctrl-B
    {3, KeyName::kBreak},         // Ctrl-C
    {4, KeyName::kCharacter},     // Ctrl-D
    {5, KeyName::kEraseToEnd},    // Ctrl-E
    {6, KeyName::kWordRight},     // Ctrl-F
    {7, KeyName::kBell},          // Ctrl-G
    {8, KeyName::kBackspace},     // Ctrl-H
    {9, KeyName::kTab},           // Ctrl-I
    {10, KeyName::kLineFeed},     // Ctrl-J
    {11, KeyName::kHome},         // Ctrl-K
    {12, KeyName::kBell},         // Ctrl-L
    {13, KeyName::kEnter},        // Ctrl-M
    {14, KeyName::kEnd},          // Ctrl-N
    {15, KeyName::kCharacter},    // Ctrl-O
    {16, KeyName::kCharacter},    // Ctrl-P
    {17, KeyName::kCharacter},    // Ctrl-Q
    {18, KeyName::kToggleInsert}, // Ctrl-R
    {19, KeyName::kCharacter},    // Ctrl-S
    {20, KeyName::kNoEffect},     // Ctrl-T
    {21, KeyName::kEraseLine},    // Ctrl-U
    {22, KeyName::kCharacter},    // Ctrl-V
    {23, KeyName::kCharacter},    // Ctrl-W
    {24, KeyName::kCharacter},    // Ctrl-X
    {25, KeyName::kCharacter},    // Ctrl-Y
    {26, KeyName::kCharacter},    // Ctrl-Z
    {27, KeyName::kEraseLine},    // Esc
    {28, KeyName::kBreak},        // Ctrl-\, the break key of a terminal
    {29, KeyName::kNoEffect},     // Ctrl-]
    {30, KeyName::kNoEffect},     // Ctrl-^
    {31, KeyName::kNoEffect},     // Ctrl-_
    {127, KeyName::kBackspace},   // the Backspace key of most terminals
}};

struct KeySequence {
  std::string_view bytes;
  KeyName name;
};

// What xterm, VTE terminals, rxvt, screen, tmux and the Linux console send, in the normal
// (CSI) and the application (SS3) cursor mode. Sequences not listed here are swallowed by the
// control sequence grammar instead.
constexpr auto kKeySequences = std::to_array<KeySequence>({
    {"\x1b[A", KeyName::kBell}, // Up
    {"\x1bOA", KeyName::kBell},
    {"\x1b[B", KeyName::kBell}, // Down
    {"\x1bOB", KeyName::kBell},
    {"\x1b[C", KeyName::kRight},
    {"\x1bOC", KeyName::kRight},
    {"\x1b[D", KeyName::kLeft},
    {"\x1bOD", KeyName::kLeft},
    {"\x1b[H", KeyName::kHome},
    {"\x1bOH", KeyName::kHome},
    {"\x1b[1~", KeyName::kHome}, // VT220 style: Linux console, screen, tmux
    {"\x1b[7~", KeyName::kHome}, // rxvt
    {"\x1b[F", KeyName::kEnd},
    {"\x1bOF", KeyName::kEnd},
    {"\x1b[4~", KeyName::kEnd},
    {"\x1b[8~", KeyName::kEnd},
    {"\x1b[2~", KeyName::kToggleInsert},
    {"\x1b[3~", KeyName::kDelete},
    {"\x1b[5~", KeyName::kBell}, // Page Up
    {"\x1b[6~", KeyName::kBell}, // Page Down
    {"\x1b[1;5D", KeyName::kWordLeft},
    {"\x1b[5D", KeyName::kWordLeft},
    {"\x1bOd", KeyName::kWordLeft}, // rxvt
    {"\x1b[1;5C", KeyName::kWordRight},
    {"\x1b[5C", KeyName::kWordRight},
    {"\x1bOc", KeyName::kWordRight},
    {"\x1b[1;5H", KeyName::kBell}, // Ctrl-Home
    {"\x1b[7^", KeyName::kBell},
    {"\x1b[1;5F", KeyName::kEraseToEnd}, // Ctrl-End
    {"\x1b[8^", KeyName::kEraseToEnd},
    {"\x1bOP", KeyName::kNoEffect}, // F1 to F4
    {"\x1bOQ", KeyName::kNoEffect},
    {"\x1bOR", KeyName::kNoEffect},
    {"\x1bOS", KeyName::kNoEffect},
    {"\x1b[11~", KeyName::kNoEffect},
    {"\x1b[12~", KeyName::kNoEffect},
    {"\x1b[13~", KeyName::kNoEffect},
    {"\x1b[14~", KeyName::kNoEffect},
    {"\x1b[[A", KeyName::kNoEffect}, // F1 to F5 of the Linux console
    {"\x1b[[B", KeyName::kNoEffect},
    {"\x1b[[C", KeyName::kNoEffect},
    {"\x1b[[D", KeyName::kNoEffect},
    {"\x1b[[E", KeyName::kNoEffect},
    {"\x1b[15~", KeyName::kNoEffect}, // F5 to F12
    {"\x1b[17~", KeyName::kNoEffect},
    {"\x1b[18~", KeyName::kNoEffect},
    {"\x1b[19~", KeyName::kNoEffect},
    {"\x1b[20~", KeyName::kNoEffect},
    {"\x1b[21~", KeyName::kNoEffect},
    {"\x1b[23~", KeyName::kNoEffect},
    {"\x1b[24~", KeyName::kNoEffect},
});

constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::uint8_t kLastPrintable = 126;
constexpr std::uint8_t kLastAscii = 127;

// ---- Decoding ------------------------------------------------------------------------------

DecodedKey Decoded(KeyName name, std::size_t length) {
  return {Key{name, 0}, length};
}

bool IsPrintable(std::uint8_t byte) {
  return byte >= kFirstPrintable && byte <= kLastPrintable;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char p, std::uint8_t b) { return static_cast<std::uint8_t>(p) == b; });
}

// The byte classes of the control sequence grammar.
bool IsParameterByte(std::uint8_t byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool IsIntermediateByte(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool IsFinalByte(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

bool IsStartOf(std::span<const std::uint8_t> bytes, std::string_view sequence) {
  return bytes.size() < sequence.size() && StartsWith(bytes, sequence.substr(0, bytes.size()));
}

// A sequence that the table does not name is swallowed whole by the grammar of control
// sequences (parameter bytes, then intermediate bytes, then one final byte), so that a key
// this program does not know never types its tail into the line.
std::optional<DecodedKey> SwallowUnknownSequence(std::span<const std::uint8_t> bytes,
                                                 bool more_may_follow) {
  constexpr std::size_t kIntroducerLength = 2;
  std::size_t end = kIntroducerLength;
  while (end < bytes.size() && IsParameterByte(bytes[end])) {
    ++end;
  }
  while (end < bytes.size() && IsIntermediateByte(bytes[end])) {
    ++end;
  }
  if (end < bytes.size() && IsFinalByte(bytes[end])) {
    return Decoded(KeyName::kNoEffect, end + 1);
  }
  if (end == bytes.size() && more_may_follow) {
    return std::nullopt;
  }
  // Esc with [ or O and nothing that continues a sequence: Alt with that key.
  if (end == kIntroducerLength) {
    return Decoded(KeyName::kBell, kIntroducerLength);
  }
  return Decoded(KeyName::kNoEffect, end);
}

std::optional<DecodedKey> DecodeSequence(std::span<const std::uint8_t> bytes,
                                         bool more_may_follow) {
  for (const KeySequence& sequence : kKeySequences) {
    if (StartsWith(bytes, sequence.bytes)) {
      return Decoded(sequence.name, sequence.bytes.size());
    }
  }
  if (more_may_follow && std::ranges::any_of(kKeySequences, [&](const KeySequence& sequence) {
        return IsStartOf(bytes, sequence.bytes);
      })) {
    return std::nullopt;
  }
  return SwallowUnknownSequence(bytes, more_may_follow);
}

// Esc alone is a key of its own; what the terminal sends for a key with Alt is Esc and that
// key, and Esc [ and Esc O begin the sequences of the special keys.
std::optional<DecodedKey> DecodeEscape(std::span<const std::uint8_t> bytes, bool more_may_follow) {
  if (bytes.size() == 1) {
    return more_may_follow ? std::nullopt : std::optional(Decoded(KeyName::kEraseLine, 1));
  }
  const std::uint8_t second = bytes[1];
  if (second == '[' || second == 'O') {
    return DecodeSequence(bytes, more_may_follow);
  }
  if (IsPrintable(second)) {
    return Decoded(KeyName::kBell, 2);
  }
  return Decoded(KeyName::kEraseLine, 1);
}

// A character the terminal sends in UTF-8 is typed as its code page 437 byte. Bytes that are
// no well-formed UTF-8 sound the bell one maximal broken piece at a time, so that a good
// byte after them is still decoded.
std::optional<DecodedKey> DecodeUtf8(std::span<const std::uint8_t> bytes, bool more_may_follow) {
  const Utf8Piece piece = DecodeUtf8Piece(bytes);
  if (piece.kind == Utf8PieceKind::kIncomplete && more_may_follow) {
    return std::nullopt;
  }
  const std::optional<std::uint8_t> byte =
      piece.kind == Utf8PieceKind::kCharacter ? ByteOfGlyph(piece.character) : std::nullopt;
  if (!byte) {
    return Decoded(KeyName::kBell, piece.length);
  }
  return DecodedKey{Key{KeyName::kCharacter, *byte}, piece.length};
}

} // namespace

Key KeyOfByte(std::uint8_t byte) {
  const auto control = std::ranges::find(kControlByteKeys, byte, &ControlByteKey::byte);
  if (control == kControlByteKeys.end() || control->name == KeyName::kCharacter) {
    return Key{KeyName::kCharacter, byte};
  }
  return Key{control->name, 0};
}

std::optional<DecodedKey> DecodeKey(std::span<const std::uint8_t> bytes, bool more_may_follow) {
  const std::uint8_t first = bytes[0];
  if (first == kEscape) {
    return DecodeEscape(bytes, more_may_follow);
  }
  if (first > kLastAscii) {
    return DecodeUtf8(bytes, more_may_follow);
  }
  return DecodedKey{KeyOfByte(first), 1};
}

} // namespace dockward
