#include "services/input/key_decoder.h"

#include "services/codepage/cp437.h"
#include "services/codepage/utf8.h"
#include "services/console/control_bytes.h"

#include <array>
#include <string>
#include <string_view>

namespace dockward {

namespace {

// ---- The tables ----------------------------------------------------------------------------

// A key that a terminal sends as a sequence, and the part of the sequence that names it: its
// final letter (Up is Esc [ A) or its number (Ins is Esc [ 2 ~).
struct SequenceKey {
  KeyCode code;
  std::string_view name;
};

// One way of writing the sequences of a family of keys, as a template: # stands for the key's
// name, _ for xterm's modifier number (2 to 8, one more than the modifier bits), and modifiers
// are those that the form itself marks.
struct SequenceForm {
  std::string_view bytes;
  Modifiers modifiers;
};

struct SequenceFamily {
  std::span<const SequenceKey> keys;
  std::span<const SequenceForm> forms;
};

constexpr char kNameMark = '#';
constexpr char kModifierMark = '_';
constexpr std::uint8_t kFirstModifierNumber = '2';
constexpr std::uint8_t kLastModifierNumber = '8';
constexpr std::uint8_t kNoModifierNumber = '1';

constexpr auto kLetterKeys = std::to_array<SequenceKey>({
    {KeyCode::kUp, "A"},
    {KeyCode::kDown, "B"},
    {KeyCode::kRight, "C"},
    {KeyCode::kLeft, "D"},
    {KeyCode::kHome, "H"},
    {KeyCode::kEnd, "F"},
    {KeyCode::kF1, "P"},
    {KeyCode::kF2, "Q"},
    {KeyCode::kF3, "R"},
    {KeyCode::kF4, "S"},
});

// xterm, VTE terminals, screen, tmux and the Linux console, in the normal (CSI) and the
// application (SS3) cursor mode; a modifier number after a 1 as xterm sends it, or alone as
// older versions and some others do.
constexpr auto kLetterForms = std::to_array<SequenceForm>({
    {"\x1b[#", Modifiers::kNone},
    {"\x1bO#", Modifiers::kNone},
    {"\x1b[1;_#", Modifiers::kNone},
    {"\x1b[_#", Modifiers::kNone},
    {"\x1bO_#", Modifiers::kNone},
});

// VT220 style; Home and End are 1 and 4 there (Linux console, screen, tmux), 7 and 8 in rxvt.
constexpr auto kNumberedKeys = std::to_array<SequenceKey>({
    {KeyCode::kHome, "1"}, {KeyCode::kInsert, "2"}, {KeyCode::kDelete, "3"},
    {KeyCode::kEnd, "4"},  {KeyCode::kPageUp, "5"}, {KeyCode::kPageDown, "6"},
    {KeyCode::kHome, "7"}, {KeyCode::kEnd, "8"},    {KeyCode::kF1, "11"},
    {KeyCode::kF2, "12"},  {KeyCode::kF3, "13"},    {KeyCode::kF4, "14"},
    {KeyCode::kF5, "15"},  {KeyCode::kF6, "17"},    {KeyCode::kF7, "18"},
    {KeyCode::kF8, "19"},  {KeyCode::kF9, "20"},    {KeyCode::kF10, "21"},
    {KeyCode::kF11, "23"}, {KeyCode::kF12, "24"},
});

// xterm puts its modifier number before the tilde; rxvt marks Shift, Ctrl and both by another
// final byte.
constexpr auto kNumberedForms = std::to_array<SequenceForm>({
    {"\x1b[#~", Modifiers::kNone},
    {"\x1b[#;_~", Modifiers::kNone},
    {"\x1b[#$", Modifiers::kShift},
    {"\x1b[#^", Modifiers::kCtrl},
    {"\x1b[#@", Modifiers::kShift | Modifiers::kCtrl},
});

// rxvt's arrows with Shift or Ctrl held.
constexpr auto kRxvtArrows = std::to_array<SequenceKey>({
    {KeyCode::kUp, "a"},
    {KeyCode::kDown, "b"},
    {KeyCode::kRight, "c"},
    {KeyCode::kLeft, "d"},
});

constexpr auto kRxvtArrowForms = std::to_array<SequenceForm>({
    {"\x1b[#", Modifiers::kShift},
    {"\x1bO#", Modifiers::kCtrl},
});

constexpr auto kLinuxConsoleFunctionKeys = std::to_array<SequenceKey>({
    {KeyCode::kF1, "A"},
    {KeyCode::kF2, "B"},
    {KeyCode::kF3, "C"},
    {KeyCode::kF4, "D"},
    {KeyCode::kF5, "E"},
});

constexpr auto kLinuxConsoleFunctionForms = std::to_array<SequenceForm>({
    {"\x1b[[#", Modifiers::kNone},
});

// Sequences not named here are swallowed by the control sequence grammar instead.
constexpr auto kSequenceFamilies = std::to_array<SequenceFamily>({
    {kLetterKeys, kLetterForms},
    {kNumberedKeys, kNumberedForms},
    {kRxvtArrows, kRxvtArrowForms},
    {kLinuxConsoleFunctionKeys, kLinuxConsoleFunctionForms},
});

constexpr std::uint8_t kFirstPrintable = 32;
constexpr std::uint8_t kLastPrintable = 126;
constexpr std::uint8_t kLastAscii = 127;

// ---- Decoding ------------------------------------------------------------------------------

DecodedKey Decoded(KeyCode code, std::size_t length) {
  return {Key{code}, length};
}

DecodedKey DecodedByte(std::uint8_t byte, Modifiers modifiers, std::size_t length) {
  return {Key{KeyCode::kByte, byte, modifiers}, length};
}

DecodedKey LoneEscape() {
  return DecodedByte(kEscape, Modifiers::kNone, 1);
}

bool IsPrintable(std::uint8_t byte) {
  return byte >= kFirstPrintable && byte <= kLastPrintable;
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

enum class Match {
  kNone,
  kPartial, // the bytes are a start of the sequence, which more bytes may complete
  kWhole,
};

struct SequenceMatch {
  Match match = Match::kNone;
  DecodedKey decoded;
};

// Whether bytes begin with the sequence that form gives key, and with which modifiers.
SequenceMatch MatchForm(std::span<const std::uint8_t> bytes, const SequenceForm& form,
                        const SequenceKey& key) {
  std::string spelled;
  for (const char mark : form.bytes) {
    spelled += mark == kNameMark ? key.name : std::string_view(&mark, 1);
  }
  Modifiers modifiers = form.modifiers;
  std::size_t at = 0;
  for (const char expected : spelled) {
    if (at == bytes.size()) {
      return {Match::kPartial, {}};
    }
    const std::uint8_t byte = bytes[at++];
    if (expected != kModifierMark) {
      if (byte != static_cast<std::uint8_t>(expected)) {
        return {};
      }
      continue;
    }
    if (byte < kFirstModifierNumber || byte > kLastModifierNumber) {
      return {};
    }
    modifiers = modifiers | static_cast<Modifiers>(byte - kNoModifierNumber);
  }
  return {Match::kWhole, {Key{key.code, 0, modifiers}, at}};
}

// No sequence of the tables is the start of another, so the first whole match is the key.
SequenceMatch FindKeySequence(std::span<const std::uint8_t> bytes) {
  bool partial = false;
  for (const SequenceFamily& family : kSequenceFamilies) {
    for (const SequenceKey& key : family.keys) {
      for (const SequenceForm& form : family.forms) {
        const SequenceMatch found = MatchForm(bytes, form, key);
        if (found.match == Match::kWhole) {
          return found;
        }
        partial = partial || found.match == Match::kPartial;
      }
    }
  }
  return {partial ? Match::kPartial : Match::kNone, {}};
}

// A sequence that the tables do not name is swallowed whole by the grammar of control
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
    return Decoded(KeyCode::kUnknownSequence, end + 1);
  }
  if (end == bytes.size() && more_may_follow) {
    return std::nullopt;
  }
  // Esc with [ or O and nothing that continues a sequence: Alt with that key.
  if (end == kIntroducerLength) {
    return DecodedByte(bytes[1], Modifiers::kAlt, kIntroducerLength);
  }
  return Decoded(KeyCode::kUnknownSequence, end);
}

std::optional<DecodedKey> DecodeSequence(std::span<const std::uint8_t> bytes,
                                         bool more_may_follow) {
  const SequenceMatch found = FindKeySequence(bytes);
  if (found.match == Match::kWhole) {
    return found.decoded;
  }
  if (found.match == Match::kPartial && more_may_follow) {
    return std::nullopt;
  }
  return SwallowUnknownSequence(bytes, more_may_follow);
}

// rxvt, and xterm for keys it gives no modifier number, send a key with Alt as Esc and the
// key's sequence. Esc followed by anything else is Esc alone.
std::optional<DecodedKey> DecodeAltSequence(std::span<const std::uint8_t> bytes,
                                            bool more_may_follow) {
  const SequenceMatch found = FindKeySequence(bytes.subspan(1));
  if (found.match == Match::kWhole) {
    Key key = found.decoded.key;
    key.modifiers = key.modifiers | Modifiers::kAlt;
    return DecodedKey{key, found.decoded.length + 1};
  }
  if (found.match == Match::kPartial && more_may_follow) {
    return std::nullopt;
  }
  return LoneEscape();
}

// Esc alone is a key of its own; what the terminal sends for a key with Alt is Esc and that
// key, and Esc [ and Esc O begin the sequences of the special keys.
std::optional<DecodedKey> DecodeEscape(std::span<const std::uint8_t> bytes, bool more_may_follow) {
  if (bytes.size() == 1) {
    return more_may_follow ? std::nullopt : std::optional(LoneEscape());
  }
  const std::uint8_t second = bytes[1];
  if (second == '[' || second == 'O') {
    return DecodeSequence(bytes, more_may_follow);
  }
  if (second == kEscape) {
    return DecodeAltSequence(bytes, more_may_follow);
  }
  if (IsPrintable(second)) {
    return DecodedByte(second, Modifiers::kAlt, 2);
  }
  return LoneEscape();
}

// A character the terminal sends in UTF-8 is typed as its code page 437 byte. Bytes that are
// no well-formed UTF-8 are untypable one maximal broken piece at a time, so that a good byte
// after them is still decoded.
std::optional<DecodedKey> DecodeUtf8(std::span<const std::uint8_t> bytes, bool more_may_follow) {
  const Utf8Piece piece = DecodeUtf8Piece(bytes);
  if (piece.kind == Utf8PieceKind::kIncomplete && more_may_follow) {
    return std::nullopt;
  }
  const std::optional<std::uint8_t> byte =
      piece.kind == Utf8PieceKind::kCharacter ? ByteOfGlyph(piece.character) : std::nullopt;
  if (!byte) {
    return Decoded(KeyCode::kUntypable, piece.length);
  }
  return DecodedByte(*byte, Modifiers::kNone, piece.length);
}

} // namespace

Key KeyOfByte(std::uint8_t byte) {
  return Key{KeyCode::kByte, byte};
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
