#pragma once

// Fixed fields taken from the front of a fuzzer's input, and the same fields written for the
// seeds. An input that ends early reads as zero bytes, so every input is a valid case.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dockward::fuzzing {

class ByteReader {
public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::uint8_t Byte() { return position_ < data_.size() ? data_[position_++] : 0; }
  // Least significant byte first, as the data file stores its integers.
  std::uint16_t Word() {
    const unsigned low = Byte();
    const unsigned high = Byte();
    return static_cast<std::uint16_t>(low | (high << 8));
  }
  // Up to count bytes, fewer where the input ends.
  std::span<const std::uint8_t> Bytes(std::size_t count) {
    const std::size_t taken = count < Left() ? count : Left();
    const std::span<const std::uint8_t> bytes = data_.subspan(position_, taken);
    position_ += taken;
    return bytes;
  }
  std::span<const std::uint8_t> Rest() { return Bytes(Left()); }
  std::size_t Left() const { return data_.size() - position_; }

private:
  std::span<const std::uint8_t> data_;
  std::size_t position_ = 0;
};

class ByteWriter {
public:
  ByteWriter& Byte(std::uint8_t value) {
    bytes_.push_back(value);
    return *this;
  }
  ByteWriter& Word(std::uint16_t value) {
    Byte(static_cast<std::uint8_t>(value & 0xFFU));
    return Byte(static_cast<std::uint8_t>(value >> 8));
  }
  ByteWriter& Append(std::span<const std::uint8_t> more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }
  ByteWriter& Append(std::string_view more) {
    for (char c : more) {
      Byte(static_cast<std::uint8_t>(c));
    }
    return *this;
  }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

} // namespace dockward::fuzzing
