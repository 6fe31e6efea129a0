#include "sample_data/sample_file.h"

#include "datafile_builder/data_file_builder.h"
#include "datafile_builder/data_file_layout.h"
#include "sample_data/sample_names.h"
#include "sample_data/sample_random.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace dockward::sample {

namespace {

namespace layout = test::layout;
using test::Bytes;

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

test::StoredText SampleText(const std::string& text, std::size_t width, SampleRandom& random) {
  const auto length = static_cast<std::uint8_t>(text.size());
  switch (static_cast<Padding>(random.Between(0, 2))) {
  case Padding::kNul:
    return {text, length, '\0'};
  case Padding::kBlank:
    return {text, length, ' '};
  case Padding::kStale:
    break;
  }
  std::string stale = text;
  while (stale.size() < width) {
    stale += static_cast<char>(random.Between('a', 'z'));
  }
  return {stale, length};
}

// Whatever the game keeps in the places DOCKWARD never reads: never a zero byte, so that
// a field read from the wrong place shows.
Bytes GameBytes(SampleRandom& random) {
  Bytes file(layout::kFullFileSize);
  for (std::uint8_t& byte : file) {
    byte = static_cast<std::uint8_t>(random.Between(1, 255));
  }
  return file;
}

// The classes of ports 5 to 400: every run of eight ports holds each class once, so that
// every class is there whatever the seed.
std::array<int, layout::kPortCount + 1> DealClasses(SampleRandom& random) {
  std::array<int, layout::kPortCount + 1> classes{};
  std::array<int, kTradingClasses> deck = {1, 2, 3, 4, 5, 6, 7, 8};
  std::size_t dealt = deck.size();
  for (int port = kStarDockPort + 1; port <= layout::kPortCount; ++port) {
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
void ChooseStock(test::PortFields& fields, SampleRandom& random) {
  for (std::size_t product = 0; product < 3; ++product) {
    int production = random.Between(40, kMaxProduction);
    if (random.Chance(3)) {
      production = 0;
    } else if (random.Chance(3)) {
      production = kMaxProduction;
    }
    const int limit = production * kStockPerProduction;
    const int on_hand = random.Chance(5) ? limit : random.Between(0, limit);
    fields.production[product] = static_cast<std::int16_t>(production);
    fields.on_hand[product] = static_cast<std::int16_t>(on_hand);
  }
}

void ChoosePriceChanges(test::PortFields& fields, const TradeSigns& signs, SampleRandom& random) {
  for (std::size_t product = 0; product < 3; ++product) {
    const int magnitude = random.Between(1, kMaxPriceChange);
    fields.price_change[product] =
        static_cast<std::int16_t>(signs[product] ? -magnitude : magnitude);
  }
}

test::PortFields SamplePort(int port, int port_class, SampleRandom& random) {
  test::PortFields fields;
  const bool fixed_name = port <= kStarDockPort;
  const std::string name =
      fixed_name ? kFixedPortNames[static_cast<std::size_t>(port - 1)] : MakePortName(random);
  fields.name = SampleText(name, layout::kPortName.width, random);
  const std::string ship = random.Chance(85) ? MakeShipName(random) : std::string();
  fields.last_ship = SampleText(ship, layout::kShipName.width, random);
  fields.stored_class = static_cast<std::int16_t>(port_class);
  ChooseStock(fields, random);
  ChoosePriceChanges(fields, kClassSigns[static_cast<std::size_t>(port_class)], random);
  const int robber = random.Chance(35) ? random.Between(kFirstRobber, layout::kUserCount) : 0;
  fields.robber = static_cast<std::int16_t>(robber);
  return fields;
}

} // namespace

Bytes BuildSampleFile(std::uint64_t seed) {
  SampleRandom random(seed);
  Bytes file = GameBytes(random);
  test::DataFileBuilder records;
  for (int user = 1; user <= layout::kUserCount; ++user) {
    records.SetUser(user, {SampleText(MakeUserName(random), layout::kUserName.width, random)});
  }
  const std::array<int, layout::kPortCount + 1> classes = DealClasses(random);
  for (int port = 1; port <= layout::kPortCount; ++port) {
    records.SetPort(port, SamplePort(port, classes[static_cast<std::size_t>(port)], random));
  }
  records.LayOver(file);
  return file;
}

} // namespace dockward::sample
