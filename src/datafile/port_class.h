#pragma once

// The class table: a port's class and the signs of its three stored maximum price changes
// (N negative, P zero or more) tied together, used both ways.

#include "datafile/layout.h"

#include <array>
#include <cstdint>

namespace dockward {

// The ports whose class the game fixes, whatever the signs of their price changes: ports 1 to
// 3 are Class 0 ports, which trade nothing, and port 4 is the StarDock, which trades all three.
// From port 5 on, a port's class follows from the signs and can be changed.
namespace special_ports {
inline constexpr std::int16_t kLastNoTradePort = 3;
inline constexpr std::int16_t kStarDockPort = 4;
} // namespace special_ports

constexpr bool HasFixedClass(std::int16_t port) {
  return port <= special_ports::kStarDockPort;
}

inline constexpr std::int16_t kNoTradeClass = 0;
inline constexpr std::int16_t kStarDockClass = 9;
inline constexpr std::int16_t kFirstTradingClass = 1;
inline constexpr std::int16_t kLastTradingClass = 8;

// Which products are stored negative (N).
using TradePattern = std::array<bool, 3>;

// The class of the row whose negative-sign total (fuel ore 1, organics 2, equipment 4) is
// total, 0..7.
std::int16_t ClassFromPattern(int negative_total);
// The signs of a class 1..8; the StarDock's class 9 counts as N for every product.
TradePattern PatternFromClass(std::int16_t port_class);
// The class a port shows: fixed for the special ports, else from the signs.
std::int16_t DerivePortClass(std::int16_t port, int negative_total);

// A price change as stored: the magnitude, negated where the product is N. Both directions
// negate in 16 bits, so -32768, which has no positive counterpart, stays as it is.
std::int16_t StoredPriceChange(std::int16_t magnitude, bool negative);
std::int16_t PriceChangeMagnitude(std::int16_t stored);

} // namespace dockward
