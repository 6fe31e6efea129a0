#pragma once

// The input of the session fuzzer: the port and the fields of its record in a generated data
// file, how the medium behaves, and then the bytes of redirected standard input.

#include "byte_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dockward::fuzzing {

enum class Medium : std::uint8_t {
  kWritable, // reads and writes succeed
  kReadOnly, // the file may only be read
  kFillsUp,  // the medium takes write_budget more bytes
};

struct SessionCase {
  std::uint16_t port_choice = 0; // the port is 1 + port_choice % 400
  std::uint8_t medium = 0;       // a Medium, taken modulo 3
  std::uint8_t write_budget = 0;
  std::array<std::int16_t, 3> on_hand{};
  std::array<std::int16_t, 3> production{};
  std::array<std::int16_t, 3> price_change{};
  std::uint8_t robber = 0;      // robber % 151
  std::uint8_t name_length = 0; // the stored length bytes, whatever the text
  std::uint8_t ship_name_length = 0;
  std::string typed; // standard input
};

inline Medium MediumOf(const SessionCase& input) {
  return static_cast<Medium>(input.medium % 3);
}

inline SessionCase DecodeSessionCase(std::span<const std::uint8_t> data) {
  ByteReader reader(data);
  SessionCase input;
  input.port_choice = reader.Word();
  input.medium = reader.Byte();
  input.write_budget = reader.Byte();
  for (auto* values : {&input.on_hand, &input.production, &input.price_change}) {
    for (std::int16_t& value : *values) {
      value = static_cast<std::int16_t>(reader.Word());
    }
  }
  input.robber = reader.Byte();
  input.name_length = reader.Byte();
  input.ship_name_length = reader.Byte();
  const std::span<const std::uint8_t> typed = reader.Rest();
  input.typed.assign(typed.begin(), typed.end());
  return input;
}

inline std::vector<std::uint8_t> EncodeSessionCase(const SessionCase& input) {
  ByteWriter writer;
  writer.Word(input.port_choice).Byte(input.medium).Byte(input.write_budget);
  for (const auto* values : {&input.on_hand, &input.production, &input.price_change}) {
    for (std::int16_t value : *values) {
      writer.Word(static_cast<std::uint16_t>(value));
    }
  }
  writer.Byte(input.robber)
      .Byte(input.name_length)
      .Byte(input.ship_name_length)
      .Append(input.typed);
  return writer.Bytes();
}

} // namespace dockward::fuzzing
