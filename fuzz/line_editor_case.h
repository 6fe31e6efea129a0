#pragma once

// The input of the line editor fuzzer: the terminal, where its cursor stands, the prompt that
// precedes every line, and the keys as bursts of bytes. The bytes of one burst arrive together;
// between bursts the terminal is silent for longer than a key's sequence may pause, so a burst
// that ends in the middle of a sequence shows how the decoder copes with a broken one.

#include "byte_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dockward::fuzzing {

struct LineEditorCase {
  std::uint8_t terminal_rows = 25; // 2 + terminal_rows % 39 rows of 80 columns
  std::uint8_t start_row = 1;      // reported as 1 + start_row % rows
  std::uint8_t start_column = 1;   // reported as 1 + start_column % 85
  std::uint8_t prompt_length = 0;  // prompt_length % 100 characters before every line
  std::vector<std::string> bursts;
};

inline LineEditorCase DecodeLineEditorCase(std::span<const std::uint8_t> data) {
  ByteReader reader(data);
  LineEditorCase input;
  input.terminal_rows = reader.Byte();
  input.start_row = reader.Byte();
  input.start_column = reader.Byte();
  input.prompt_length = reader.Byte();
  while (reader.Left() > 0) {
    const std::span<const std::uint8_t> burst = reader.Bytes(reader.Byte());
    input.bursts.emplace_back(burst.begin(), burst.end());
  }
  return input;
}

inline std::vector<std::uint8_t> EncodeLineEditorCase(const LineEditorCase& input) {
  ByteWriter writer;
  writer.Byte(input.terminal_rows)
      .Byte(input.start_row)
      .Byte(input.start_column)
      .Byte(input.prompt_length);
  for (const std::string& burst : input.bursts) {
    writer.Byte(static_cast<std::uint8_t>(burst.size())).Append(burst);
  }
  return writer.Bytes();
}

} // namespace dockward::fuzzing
