#pragma once

// The generator's only source of chance: SplitMix64, written out here so that one seed gives
// the same file with every compiler and standard library (the distributions of <random> are
// not the same everywhere).

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace dockward::sample {

class SampleRandom {
public:
  explicit SampleRandom(std::uint64_t seed) : state_(seed) {}

  std::uint64_t Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A number from low to high, both included. The tiny bias of the modulo doesn't matter for
  // sample data.
  int Between(int low, int high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(Next() % span);
  }

  bool Chance(int percent) { return Between(1, 100) <= percent; }

  template <typename Table> const auto& PickFrom(const Table& table) {
    return table[static_cast<std::size_t>(Between(0, static_cast<int>(std::size(table)) - 1))];
  }

private:
  std::uint64_t state_;
};

} // namespace dockward::sample
