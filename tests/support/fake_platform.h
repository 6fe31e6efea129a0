#pragma once

// Stand-ins for the terminal, the standard streams and the clock, for tests that run without
// a terminal.

#include "services/platform/platform.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace dockward::test {

// A terminal whose keyboard plays back scripted bytes and whose screen records every byte.
// Bytes given with a pause arrive only after that many milliseconds of waiting.
class FakeTerminal : public Terminal {
public:
  explicit FakeTerminal(TerminalSize size = {25, 80}) : size_(size) {}

  void Type(std::string_view bytes) {
    for (char c : bytes) {
      input_.push_back(Pending::Key(static_cast<std::uint8_t>(c)));
    }
  }
  // The first byte of bytes arrives only after a wait of pause_ms.
  void TypeAfterPause(std::string_view bytes, int pause_ms) {
    bool first = true;
    for (char c : bytes) {
      input_.push_back(Pending::Key(static_cast<std::uint8_t>(c), first ? pause_ms : 0));
      first = false;
    }
  }
  // The answer the terminal gives to a cursor position request; none when empty.
  void AnswerCursorRequestsWith(std::string reply) { cursor_reply_ = std::move(reply); }

  const std::string& Written() const { return written_; }
  int WriteCalls() const { return write_calls_; }
  void ClearWritten() { written_.clear(); }

  void Write(std::string_view bytes) override {
    mid_row_during_write_ = cursor_mid_row_;
    written_.append(bytes);
    ++write_calls_;
    if (bytes.find("\x1b[6n") != std::string_view::npos) {
      Type(cursor_reply_);
    }
  }
  std::optional<std::uint8_t> ReadByte(int timeout_ms) override {
    if (input_.empty()) {
      return std::nullopt;
    }
    Pending& next = input_.front();
    if (next.change != TerminalChange::kNone) {
      change_ = next.change;
      if (next.change == TerminalChange::kResized) {
        size_ = next.size;
      } else {
        ++resumes_;
        written_.append(next.shell_wrote);
      }
      input_.pop_front();
      return std::nullopt;
    }
    if (next.pause_ms > 0) {
      if (timeout_ms >= 0 && timeout_ms < next.pause_ms) {
        next.pause_ms -= timeout_ms;
        return std::nullopt;
      }
      next.pause_ms = 0;
    }
    std::uint8_t byte = next.byte;
    input_.pop_front();
    return byte;
  }
  void DiscardTypeAhead() override {
    while (!input_.empty() && input_.front().pause_ms == 0 &&
           input_.front().change == TerminalChange::kNone) {
      input_.pop_front();
    }
  }
  void PutBack(std::string_view bytes) override {
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
      input_.push_front(Pending::Key(static_cast<std::uint8_t>(*byte)));
    }
  }
  TerminalSize Size() override { return size_; }
  void SetStopSequences(std::string_view stop, std::string_view resume) override {
    stop_sequence_ = stop;
    resume_sequence_ = resume;
  }
  TerminalChange ConsumeChange() override {
    const TerminalChange change = change_;
    change_ = TerminalChange::kNone;
    return change;
  }

  // The run is stopped and continued once the keys typed so far have been read: the wait for
  // the next key ends without one. What the shell wrote meanwhile is on the screen by then.
  void StopAndContinue(std::string shell_wrote = {}) {
    input_.push_back(Pending::Change(TerminalChange::kTakenAgain, {}, std::move(shell_wrote)));
  }
  // The terminal takes the new size once the keys typed so far have been read, and the wait for
  // the next key ends without one.
  void Resize(TerminalSize size) {
    input_.push_back(Pending::Change(TerminalChange::kResized, size));
  }
  long Resumes() const override { return resumes_; }
  void SetCursorMidRow(bool mid_row) override { cursor_mid_row_ = mid_row; }
  bool CursorMidRow() const { return cursor_mid_row_; }
  // What a signal that ended the run during the last write would have found.
  bool CursorMidRowDuringWrite() const { return mid_row_during_write_; }
  const std::string& StopSequence() const { return stop_sequence_; }
  const std::string& ResumeSequence() const { return resume_sequence_; }

  bool InputLeft() const { return !input_.empty(); }

private:
  struct Pending {
    static Pending Key(std::uint8_t byte, int pause_ms = 0) {
      return {byte, pause_ms, TerminalChange::kNone, {}, {}};
    }
    static Pending Change(TerminalChange change, TerminalSize size, std::string shell_wrote = {}) {
      return {0, 0, change, size, std::move(shell_wrote)};
    }

    std::uint8_t byte;
    int pause_ms;
    TerminalChange change = TerminalChange::kNone;
    TerminalSize size{};
    std::string shell_wrote;
  };
  TerminalSize size_;
  std::deque<Pending> input_;
  std::string cursor_reply_;
  std::string stop_sequence_;
  std::string resume_sequence_;
  TerminalChange change_ = TerminalChange::kNone;
  long resumes_ = 0;
  bool cursor_mid_row_ = false;
  bool mid_row_during_write_ = false;
  std::string written_;
  int write_calls_ = 0;
};

// Redirected standard input and output; the input a pipe unless it is said to be a file.
class FakeStream : public Stream {
public:
  explicit FakeStream(std::string input = {}, bool input_is_file = false)
      : input_(std::move(input)), input_is_file_(input_is_file) {}

  StreamWrite Write(std::string_view bytes) override {
    ++write_calls_;
    if (writes_before_reader_leaves_ == 0) {
      return StreamWrite::kReaderGone;
    }
    --writes_before_reader_leaves_;
    written_.append(bytes);
    return StreamWrite::kDone;
  }
  std::optional<std::uint8_t> ReadByte() override {
    if (read_ >= input_.size()) {
      return std::nullopt;
    }
    return static_cast<std::uint8_t>(input_[read_++]);
  }
  bool TakeLineFeedAfterCarriageReturn() override {
    if (!input_is_file_) {
      return false;
    }
    if (read_ < input_.size() && input_[read_] == '\n') {
      ++read_;
    }
    return true;
  }

  const std::string& Written() const { return written_; }
  std::string Unread() const { return input_.substr(read_); }
  // The output's reader takes writes more writes and then goes away, as a pipe's reader that
  // ends: every write after finds it gone.
  void LoseReaderAfter(int writes) { writes_before_reader_leaves_ = writes; }
  int WriteCalls() const { return write_calls_; }

private:
  std::string input_;
  bool input_is_file_;
  std::size_t read_ = 0;
  std::string written_;
  int writes_before_reader_leaves_ = -1;
  int write_calls_ = 0;
};

class FakeClock : public Clock {
public:
  explicit FakeClock(LocalTime now = {2026, 12, 22, 10, 59, 59, 49}) : now_(now) {}
  LocalTime Now() override { return now_; }
  void Sleep(int milliseconds) override { slept_ms_ += milliseconds; }
  void Set(LocalTime now) { now_ = now; }
  int SleptMs() const { return slept_ms_; }

private:
  LocalTime now_;
  int slept_ms_ = 0;
};

} // namespace dockward::test
