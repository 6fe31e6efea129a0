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

// The fields from the file, one read each.
struct FileReader {
  DataFile& file;
  std::int32_t base;

  void Text(TextFieldSpot spot, std::string& text) const { GetText(file, base, spot, text); }
  [[nodiscard]] std::int16_t Integer(IntegerSpot spot) const {
    return GetInteger(file, base, spot);
  }
  // Only a robber whose name the screen shows has his user-name record read, so that a
  // damaged robber number can't stop the record from being shown and mended.
  void UserName(std::int16_t user, std::string& name) const {
    if (IsNamedUser(user)) {
      GetText(file, UserRecordBase(user), kUserName, name);
    } else {
      name.assign(kUserNameWidth, ' ');
    }
  }
};

// The fields from the record's bytes read whole; the user's name lies in another record and
// is left blank.
struct BytesReader {
  const PortBytes& bytes;

  void Text(TextFieldSpot spot, std::string& text) const {
    FillText(text, TextIn(bytes, spot), spot.text.width);
  }
  [[nodiscard]] std::int16_t Integer(IntegerSpot spot) const { return IntegerIn(bytes, spot); }
  void UserName(std::int16_t, std::string& name) const { name.assign(kUserNameWidth, ' '); }
};

// The one order in which a port's fields are read, from the file as from the record's bytes.
template <typename Reader>
void ReadFields(const Reader& reader, std::int16_t port, PortRecord& record, LoadPart part) {
  using namespace port_fields;
  if (part != LoadPart::kProduction) {
    reader.Text(kPortName, record.port_name);
    // The stored class is read and dropped: the class shown is always derived from the signs.
    // The read stays so that the load asks the file for its fields in their fixed order, and
    // a file that can't be read there fails where that order says.
    static_cast<void>(reader.Integer(kStoredClass));
    std::array<std::int16_t, 3> stored{};
    for (Product product : kProducts) {
      stored[IndexOf(product)] = reader.Integer(kPriceChange[IndexOf(product)]);
    }
    TakePriceChanges(port, stored, record);
    reader.Text(kLastShipName, record.last_ship_name);
    record.robber = reader.Integer(kLastRobber);
    reader.UserName(record.robber, record.robber_name);
    for (Product product : kProducts) {
      record.on_hand[IndexOf(product)] = reader.Integer(kOnHand[IndexOf(product)]);
    }
  }
  if (part != LoadPart::kUpToStock) {
    for (Product product : kProducts) {
      record.production[IndexOf(product)] = reader.Integer(kProduction[IndexOf(product)]);
    }
  }
}

} // namespace

bool IsNamedUser(std::int16_t user) {
  return user >= kFirstNamedUser && user <= kLastNamedUser;
}

void LoadPortRecord(DataFile& file, std::int16_t port, PortRecord& record, LoadPart part) {
  FileReader reader{file, PortRecordBase(port)};
  ReadFields(reader, port, record, part);
}

PortBytes ReadPortBytes(DataFile& file, std::int16_t port) {
  PortBytes bytes{};
  GetField(file, PortRecordBase(port), bytes);
  return bytes;
}

void DecodePortRecord(std::int16_t port, const PortBytes& bytes, PortRecord& record) {
  BytesReader reader{bytes};
  ReadFields(reader, port, record, LoadPart::kWhole);
}

std::string ReadUserName(DataFile& file, std::int16_t user) {
  std::array<std::uint8_t, 1 + kUserNameWidth> bytes{};
  GetField(file, UserRecordBase(user), bytes);
  return std::string(TextIn(bytes, kUserName));
}

} // namespace dockward
