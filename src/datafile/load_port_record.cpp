#include "datafile/fields.h"
#include "datafile/port_class.h"
#include "datafile/port_record.h"

namespace dockward {

bool IsNamedUser(std::int16_t user) {
  return user >= kFirstNamedUser && user <= kLastNamedUser;
}

PortRecord LoadPortRecord(DataFile& file, Console& console, std::int16_t port) {
  PortRecord record;
  LoadPortRecord(file, console, port, record);
  return record;
}

void LoadPortRecord(DataFile& file, Console& console, std::int16_t port, PortRecord& record) {
  using namespace port_fields;
  const std::int32_t base = PortRecordBase(port);

  GetText(file, base, kPortName, record.port_name);
  // The stored class is read and dropped: the class shown is always derived from the signs.
  // The read stays so that the load asks the file for its fields in their fixed order, and a
  // file that can't be read there fails where that order says.
  static_cast<void>(GetInteger(file, base, kStoredClass));

  int negative_total = 0;
  for (Product product : kProducts) {
    const std::int16_t stored = GetInteger(file, base, kPriceChange[IndexOf(product)]);
    if (stored < 0) {
      negative_total += 1 << IndexOf(product);
    }
    record.price_change[IndexOf(product)] = PriceChangeMagnitude(stored);
  }
  record.port_class = DerivePortClass(port, negative_total);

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
  console.PrintText("", true);
  for (Product product : kProducts) {
    record.production[IndexOf(product)] = GetInteger(file, base, kProduction[IndexOf(product)]);
  }
}

} // namespace dockward
