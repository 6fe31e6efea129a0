#pragma once

// Whole files as bytes, for tests that prove which bytes an operation changed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dockward::test {

using Bytes = std::vector<std::uint8_t>;

// The whole content of the file at path; throws std::runtime_error when it can't be read.
Bytes ReadFileBytes(const std::string& path);

// Creates or replaces the file at path with exactly bytes; throws std::runtime_error on failure.
void WriteFileBytes(const std::string& path, const Bytes& bytes);

// The 1-based positions at which after differs from before, in ascending order. Where one is
// longer, every position that only it has counts as changed, so a grown or cut file shows.
std::vector<std::size_t> DiffRanges(const Bytes& before, const Bytes& after);

// The positions first to first + width - 1, to compare with DiffRanges.
std::vector<std::size_t> PositionsOf(std::size_t first, std::size_t width);

// The 16-bit two's complement integer stored least significant byte first at 1-based
// position; a byte beyond the end reads as 0.
std::int16_t Int16At(const Bytes& bytes, std::size_t position);

// Store at 1-based position, integers least significant byte first. A byte beyond the end of
// bytes is cut off, as a short file would cut it.
void PutByteAt(Bytes& bytes, std::size_t position, std::uint8_t value);
void PutInt16At(Bytes& bytes, std::size_t position, std::int16_t value);

} // namespace dockward::test
