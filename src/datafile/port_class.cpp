/*
 * Turns the signs of three price changes into a port's class, and a class back into signs, by
 * searching one table from either side. The signs travel as a sum with one bit per product. The
 * port number is checked before that sum, because the lowest ports have a class the signs can't
 * alter.
 */
#include "datafile/port_class.h"

namespace dockward {

namespace {

struct ClassRow {
  std::int16_t port_class;
  TradePattern negative; // fuel ore, organics, equipment
};

constexpr bool N = true;
constexpr bool P = false;

// The rows cover each total from 0 to 7 once: N, N, P is 1 + 2 = 3, class 1.
constexpr std::array<ClassRow, 8> kClassTable = {{
    {1, {N, N, P}},
    {2, {N, P, N}},
    {3, {P, N, N}},
    {4, {P, P, N}},
    {5, {P, N, P}},
    {6, {N, P, P}},
    {7, {P, P, P}},
    {8, {N, N, N}},
}};

// -5 becomes 65531 unsigned, and its negation cut to 16 bits is 5.
std::int16_t Negate(std::int16_t value) {
  return static_cast<std::int16_t>(-static_cast<std::uint16_t>(value));
}

int NegativeTotal(const TradePattern& pattern) {
  int total = 0;
  for (std::size_t product = 0; product < pattern.size(); ++product) {
    total += pattern[product] ? 1 << product : 0;
  }
  return total;
}

} // namespace

std::int16_t ClassFromPattern(int negative_total) {
  for (const ClassRow& row : kClassTable) {
    if (NegativeTotal(row.negative) == negative_total) {
      return row.port_class;
    }
  }
  return kNoTradeClass;
}

TradePattern PatternFromClass(std::int16_t port_class) {
  for (const ClassRow& row : kClassTable) {
    if (row.port_class == port_class) {
      return row.negative;
    }
  }
  // Reached by class 9, and equally by 0 or another number without a row.
  return {N, N, N};
}

std::int16_t DerivePortClass(std::int16_t port, int negative_total) {
  if (port <= special_ports::kLastNoTradePort) {
    return kNoTradeClass;
  }
  if (port == special_ports::kStarDockPort) {
    return kStarDockClass;
  }
  return ClassFromPattern(negative_total);
}

std::int16_t StoredPriceChange(std::int16_t magnitude, bool negative) {
  return negative ? Negate(magnitude) : magnitude;
}

std::int16_t PriceChangeMagnitude(std::int16_t stored) {
  return stored < 0 ? Negate(stored) : stored;
}

} // namespace dockward
