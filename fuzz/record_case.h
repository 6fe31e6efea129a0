#pragma once

// The input of the record fuzzer: a port, the terminal the record is shown on, and the bytes
// of one port record and of one user-name record, placed in an otherwise ordinary data file.

#include "byte_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dockward::fuzzing {

inline constexpr std::size_t kRecordBytes = 126;

struct RecordCase {
  std::uint16_t port_choice = 0;   // the port is 1 + port_choice % 400
  std::uint8_t terminal_rows = 25; // 0: the terminal does not tell its size
  std::uint8_t start_row = 1;      // where the terminal reports its cursor; 0: no answer
  std::uint8_t start_column = 1;
  // How many bytes of the port record the file holds; 126 or more: the whole file.
  std::uint8_t file_cut = 255;
  std::array<std::uint8_t, kRecordBytes> port_record{};
  // Placed at the record that the port's robber number names, where that lies in the file.
  std::array<std::uint8_t, kRecordBytes> user_record{};
};

inline RecordCase DecodeRecordCase(std::span<const std::uint8_t> data) {
  ByteReader reader(data);
  RecordCase input;
  input.port_choice = reader.Word();
  input.terminal_rows = reader.Byte();
  input.start_row = reader.Byte();
  input.start_column = reader.Byte();
  input.file_cut = reader.Byte();
  for (std::uint8_t& byte : input.port_record) {
    byte = reader.Byte();
  }
  for (std::uint8_t& byte : input.user_record) {
    byte = reader.Byte();
  }
  return input;
}

inline std::vector<std::uint8_t> EncodeRecordCase(const RecordCase& input) {
  ByteWriter writer;
  writer.Word(input.port_choice)
      .Byte(input.terminal_rows)
      .Byte(input.start_row)
      .Byte(input.start_column)
      .Byte(input.file_cut)
      .Append(input.port_record)
      .Append(input.user_record);
  return writer.Bytes();
}

} // namespace dockward::fuzzing
