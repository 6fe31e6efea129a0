#include "datafile/port_record.h"

#include "datafile/fields.h"
#include "datafile/port_class.h"

namespace dockward {

namespace {

// The magnitudes of the three stored price changes, and the class their signs give.
void TakePriceChanges(std::int16_t port, const std::array<std::int16_t, 3>& stored,
                      PortRecord& record) {
  int negative_total = 0;
  for (Product product : kProducts) {
    if (stored[IndexOf(product)] < 0) {
      negative_total += 1 << IndexOf(product);
    }
    record.price_change[IndexOf(product)] = PriceChangeMagnitude(stored[IndexOf(product)]);
  }
  record.port_class = DerivePortClass(port, negative_total);
}

// The text filled with blanks to the width, in a string that keeps its storage from pass to
// pass.
void FillText(std::string& field, std::string_view text, std::size_t width) {
  field.assign(text);
  field.resize(width, ' ');
}

} // namespace

bool IsNamedUser(std::int16_t user) {
  return user >= kFirstNamedUser && user <= kLastNamedUser;
}

void LoadPortRecord(DataFile& file, std::int16_t port, PortRecord& record,
                    const std::function<void()>& between_stock_and_production) {
  using namespace port_fields;
  const std::int32_t base = PortRecordBase(port);

  GetText(file, base, kPortName, record.port_name);
  // The stored class is read and dropped: the class shown is always derived from the signs.
  // The read stays so that the load asks the file for its fields in their fixed order, and a
  // file that can't be read there fails where that order says.
  static_cast<void>(GetInteger(file, base, kStoredClass));

  std::array<std::int16_t, 3> stored{};
  for (Product product : kProducts) {
    stored[IndexOf(product)] = GetInteger(file, base, kPriceChange[IndexOf(product)]);
  }
  TakePriceChanges(port, stored, record);

  GetText(file, base, kLastShipName, record.last_ship_name);
  record.robber = GetInteger(file, base, kLastRobber);
  // Only a robber whose name the screen shows has his user-name record read, so that a
  // damaged robber number can't stop the record from being shown and mended.
  if (IsNamedUser(record.robber)) {
    GetText(file, UserRecordBase(record.robber), kUserName, record.robber_name);
  } else {
    record.robber_name.assign(kUserNameWidth, ' ');
  }

  for (Product product : kProducts) {
    record.on_hand[IndexOf(product)] = GetInteger(file, base, kOnHand[IndexOf(product)]);
  }
  if (between_stock_and_production) {
    between_stock_and_production();
  }
  for (Product product : kProducts) {
    record.production[IndexOf(product)] = GetInteger(file, base, kProduction[IndexOf(product)]);
  }
}

PortBytes ReadPortBytes(DataFile& file, std::int16_t port) {
  PortBytes bytes{};
  GetField(file, PortRecordBase(port), bytes);
  return bytes;
}

void DecodePortRecord(std::int16_t port, const PortBytes& bytes, PortRecord& record) {
  using namespace port_fields;
  FillText(record.port_name, TextIn(bytes, kPortName), kPortNameWidth);
  std::array<std::int16_t, 3> stored{};
  for (Product product : kProducts) {
    stored[IndexOf(product)] = IntegerIn(bytes, kPriceChange[IndexOf(product)]);
    record.on_hand[IndexOf(product)] = IntegerIn(bytes, kOnHand[IndexOf(product)]);
    record.production[IndexOf(product)] = IntegerIn(bytes, kProduction[IndexOf(product)]);
  }
  TakePriceChanges(port, stored, record);
  FillText(record.last_ship_name, TextIn(bytes, kLastShipName), kPortNameWidth);
  record.robber = IntegerIn(bytes, kLastRobber);
  record.robber_name.assign(kUserNameWidth, ' ');
}

std::string ReadUserName(DataFile& file, std::int16_t user) {
  std::array<std::uint8_t, 1 + kUserNameWidth> bytes{};
  GetField(file, UserRecordBase(user), bytes);
  return std::string(TextIn(bytes, kUserName));
}

} // namespace dockward
