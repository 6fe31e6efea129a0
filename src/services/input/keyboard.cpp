#include "services/input/keyboard.h"

#include "services/error.h"
#include "services/input/key_decoder.h"

#include <cstddef>
#include <optional>

namespace dockward {

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;
constexpr int kWaitForever = -1;

} // namespace

Keyboard::Keyboard(Terminal& terminal) : terminal_(&terminal) {}

Keyboard::Keyboard(Stream& stream, Terminal* screen) : stream_(&stream), screen_(screen) {}

KeyOrChange Keyboard::NextKey() {
  if (terminal_ != nullptr) {
    return NextTerminalKey();
  }
  if (held_key_) {
    const Key key = *held_key_;
    held_key_.reset();
    return key;
  }
  // The wait for redirected input is where a stop most likely lands: its key is echoed only
  // after the screen has been set up again.
  const Key key = NextStreamKey();
  const TerminalChange change =
      screen_ != nullptr ? screen_->ConsumeChange() : TerminalChange::kNone;
  if (change != TerminalChange::kNone) {
    held_key_ = key;
    return change;
  }
  return key;
}

void Keyboard::DiscardTypeAhead() {
  // Redirected input is left alone: what a line did not use belongs to whoever reads next.
  if (terminal_ == nullptr) {
    return;
  }
  terminal_->DiscardTypeAhead();
  pending_.clear();
  held_key_.reset();
}

// ---- Terminal ------------------------------------------------------------------------------

// The wait ends without a byte when the run continues after a stop or the terminal changes its
// size; otherwise the terminal has gone away and the input has ended. Every change is told
// before the next key, also one that came in while the key was read or the last change was
// handled, so that no key is drawn for a screen that is no longer there.
KeyOrChange Keyboard::NextTerminalKey() {
  if (const TerminalChange change = terminal_->ConsumeChange(); change != TerminalChange::kNone) {
    return change;
  }
  if (held_key_) {
    const Key key = *held_key_;
    held_key_.reset();
    return key;
  }
  if (pending_.empty() && !AwaitTerminalByte()) {
    if (const TerminalChange change = terminal_->ConsumeChange(); change != TerminalChange::kNone) {
      return change;
    }
    RaiseError(errors::kInputPastEnd);
  }
  const Key key = DecodePendingKey();
  if (const TerminalChange change = terminal_->ConsumeChange(); change != TerminalChange::kNone) {
    held_key_ = key;
    return change;
  }
  return key;
}

// The run is ending when this is asked: a terminal that has gone away just ends the wait.
TerminalChange Keyboard::WaitForKeyPress() {
  if (pending_.empty() && !AwaitTerminalByte()) {
    return terminal_->ConsumeChange();
  }
  static_cast<void>(DecodePendingKey());
  return TerminalChange::kNone;
}

bool Keyboard::AwaitTerminalByte() {
  const std::optional<std::uint8_t> byte = terminal_->ReadByte(kWaitForever);
  if (byte) {
    pending_.push_back(*byte);
  }
  return byte.has_value();
}

// Bytes are gathered while they keep arriving within the short wait, so that a sequence the
// terminal split across reads is put back together and a lone Esc is told from the start of
// one.
Key Keyboard::DecodePendingKey() {
  std::optional<DecodedKey> decoded = DecodeKey(pending_, true);
  while (!decoded) {
    const std::optional<std::uint8_t> byte = terminal_->ReadByte(kSequenceTimeoutMs);
    if (!byte) {
      decoded = DecodeKey(pending_, false);
      break;
    }
    pending_.push_back(*byte);
    decoded = DecodeKey(pending_, true);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(decoded->length));
  return decoded->key;
}

// ---- Redirected input ----------------------------------------------------------------------

// Carriage return, line feed and the pair of both each end one line, whichever convention
// the file or pipe follows. The line feed of a pair is taken with its carriage return where
// the input is a file; from a pipe it is skipped only when the next key is wanted, so reading
// a line never waits for, or takes, a byte beyond its end.
Key Keyboard::NextStreamKey() {
  std::uint8_t byte = NextStreamByte();
  if (after_carriage_return_ && byte == kLineFeed) {
    byte = NextStreamByte();
  }
  after_carriage_return_ = byte == kCarriageReturn && !stream_->TakeLineFeedAfterCarriageReturn();
  if (byte == kLineFeed) {
    return KeyOfByte(kCarriageReturn);
  }
  return KeyOfByte(byte);
}

std::uint8_t Keyboard::NextStreamByte() {
  const std::optional<std::uint8_t> byte = stream_->ReadByte();
  if (!byte) {
    RaiseError(errors::kInputPastEnd);
  }
  return *byte;
}

} // namespace dockward
