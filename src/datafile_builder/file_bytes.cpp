/*
 * Moves whole files to and from memory and reads, writes and compares bytes by 1-based position,
 * which is one more than the vector index. The access helpers check the range themselves, so
 * callers may run past the end.
 */
#include "datafile_builder/file_bytes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dockward::test {

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the test below also catches a write that fails this
  // late, as well as a failed open.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

std::vector<std::size_t> DiffRanges(const Bytes& before, const Bytes& after) {
  std::vector<std::size_t> changed;
  const std::size_t longest = std::max(before.size(), after.size());
  for (std::size_t i = 0; i < longest; ++i) {
    // Tested first, so that neither vector is indexed past its end. {1, 2, 3} against {1, 5} gives
    // positions 2 and 3.
    const bool in_both = i < before.size() && i < after.size();
    if (!in_both || before[i] != after[i]) {
      changed.push_back(i + 1);
    }
  }
  return changed;
}

std::vector<std::size_t> PositionsOf(std::size_t first, std::size_t width) {
  std::vector<std::size_t> positions(width);
  for (std::size_t i = 0; i < width; ++i) {
    positions[i] = first + i;
  }
  return positions;
}

std::int16_t Int16At(const Bytes& bytes, std::size_t position) {
  auto byte_at = [&](std::size_t p) -> unsigned {
    return p >= 1 && p <= bytes.size() ? bytes[p - 1] : 0U;
  };
  // The bytes F6 FF give 65526, which the casts turn into -10.
  const unsigned value = byte_at(position) | (byte_at(position + 1) << 8);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

void PutByteAt(Bytes& bytes, std::size_t position, std::uint8_t value) {
  if (position >= 1 && position <= bytes.size()) {
    bytes[position - 1] = value;
  }
}

void PutInt16At(Bytes& bytes, std::size_t position, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  // Each byte is checked separately, so a file that ends between the two keeps the low one.
  PutByteAt(bytes, position, static_cast<std::uint8_t>(bits & 0xFFU));
  PutByteAt(bytes, position + 1, static_cast<std::uint8_t>(bits >> 8));
}

} // namespace dockward::test
