#include "sample_data/sample_file.h"

#include "sample_data/sample_layout.h"
#include "sample_data/sample_names.h"
#include "sample_data/sample_random.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace dockward::sample {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The trade signs of each class, fuel ore, organics, equipment: true where the stored price
// change is negative.
using TradeSigns = std::array<bool, 3>;
constexpr std::array<TradeSigns, 10> kClassSigns = {{
    {false, false, false}, // class 0, ports 1 to 3, which don't trade: any signs will do
    {true, true, false},
    {true, false, true},
    {false, true, true},
    {false, false, true},
    {false, true, false},
    {true, false, false},
    {false, false, false},
    {true, true, true},
    {true, true, true}, // class 9, the StarDock
}};
constexpr int kStarDockPort = 4;
constexpr int kStarDockClass = 9;
constexpr int kTradingClasses = 8;

// Ports 1 to 3 and the StarDock, port 4, have names of their own.
constexpr std::array<const char*, 4> kFixedPortNames = {"Corvanox Prime", "Tessaly Gate",
                                                        "Orrin's Rest", "StarDock"};

constexpr int kMaxProduction = 3270;
constexpr int kStockPerProduction = 10;
constexpr int kMaxPriceChange = 100;
constexpr int kFirstRobber = 2;

// How a stored name is padded after its characters: as DOCKWARD writes it, as the game
// may, or with the rest of a longer name that stood there before.
enum class Padding { kNul, kBlank, kStale };

void PutByte(Bytes& file, std::size_t offset, int value) {
  file[offset] = static_cast<std::uint8_t>(value);
}

void PutInteger(Bytes& file, std::size_t offset, int value) {
  const auto bits = static_cast<std::uint16_t>(value);
  file[offset] = static_cast<std::uint8_t>(bits & 0xFF);
  file[offset + 1] = static_cast<std::uint8_t>(bits >> 8);
}

void PutText(Bytes& file, std::size_t record, const TextField& field, const std::string& text,
             SampleRandom& random) {
  PutByte(file, record + field.length_offset, static_cast<int>(text.size()));
  const auto padding = static_cast<Padding>(random.Between(0, 2));
  for (std::size_t i = 0; i < field.width; ++i) {
    int byte = 0;
    if (i < text.size()) {
      byte = static_cast<unsigned char>(text[i]);
    } else if (padding == Padding::kBlank) {
      byte = ' ';
    } else if (padding == Padding::kStale) {
      byte = random.Between('a', 'z');
    }
    PutByte(file, record + field.text_offset + i, byte);
  }
}

// Whatever the game keeps in the places DOCKWARD never reads: never a zero byte, so that
// a field read from the wrong place shows.
void FillWithGameBytes(Bytes& file, SampleRandom& random) {
  for (std::uint8_t& byte : file) {
    byte = static_cast<std::uint8_t>(random.Between(1, 255));
  }
}

void PutUser(Bytes& file, int user, SampleRandom& random) {
  PutText(file, UserOffset(user), kUserName, MakeUserName(random), random);
}

// The classes of ports 5 to 400: every run of eight ports holds each class once, so that
// every class is there whatever the seed.
std::array<int, kPortCount + 1> DealClasses(SampleRandom& random) {
  std::array<int, kPortCount + 1> classes{};
  std::array<int, kTradingClasses> deck = {1, 2, 3, 4, 5, 6, 7, 8};
  std::size_t dealt = deck.size();
  for (int port = kStarDockPort + 1; port <= kPortCount; ++port) {
    if (dealt == deck.size()) {
      for (std::size_t i = deck.size() - 1; i > 0; --i) {
        std::swap(deck[i], deck[static_cast<std::size_t>(random.Between(0, static_cast<int>(i)))]);
      }
      dealt = 0;
    }
    classes[static_cast<std::size_t>(port)] = deck[dealt++];
  }
  classes[kStarDockPort] = kStarDockClass;
  return classes;
}

// Production up to 3270 a day, now and then none or the most there may be; the stock on hand
// never more than ten days of it.
void PutStock(Bytes& file, std::size_t record, SampleRandom& random) {
  for (std::size_t product = 0; product < 3; ++product) {
    int production = random.Between(40, kMaxProduction);
    if (random.Chance(3)) {
      production = 0;
    } else if (random.Chance(3)) {
      production = kMaxProduction;
    }
    const int limit = production * kStockPerProduction;
    const int on_hand = random.Chance(5) ? limit : random.Between(0, limit);
    PutInteger(file, record + kProductionOffsets[product], production);
    PutInteger(file, record + kOnHandOffsets[product], on_hand);
  }
}

void PutPriceChanges(Bytes& file, std::size_t record, const TradeSigns& signs,
                     SampleRandom& random) {
  for (std::size_t product = 0; product < 3; ++product) {
    const int magnitude = random.Between(1, kMaxPriceChange);
    PutInteger(file, record + kPriceChangeOffsets[product],
               signs[product] ? -magnitude : magnitude);
  }
}

void PutPort(Bytes& file, int port, int port_class, SampleRandom& random) {
  const std::size_t record = PortOffset(port);
  const bool fixed_name = port <= kStarDockPort;
  const std::string name =
      fixed_name ? kFixedPortNames[static_cast<std::size_t>(port - 1)] : MakePortName(random);
  PutText(file, record, kPortName, name, random);
  const std::string ship = random.Chance(85) ? MakeShipName(random) : std::string();
  PutText(file, record, kLastShipName, ship, random);
  PutInteger(file, record + kStoredClassOffset, port_class);
  PutStock(file, record, random);
  PutPriceChanges(file, record, kClassSigns[static_cast<std::size_t>(port_class)], random);
  const int robber = random.Chance(35) ? random.Between(kFirstRobber, kUserCount) : 0;
  PutInteger(file, record + kLastRobberOffset, robber);
}

} // namespace

Bytes BuildSampleFile(std::uint64_t seed) {
  SampleRandom random(seed);
  Bytes file(kFileSize);
  FillWithGameBytes(file, random);
  for (int user = 1; user <= kUserCount; ++user) {
    PutUser(file, user, random);
  }
  const std::array<int, kPortCount + 1> classes = DealClasses(random);
  for (int port = 1; port <= kPortCount; ++port) {
    PutPort(file, port, classes[static_cast<std::size_t>(port)], random);
  }
  return file;
}

} // namespace dockward::sample
