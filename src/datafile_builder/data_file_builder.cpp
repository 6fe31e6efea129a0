/*
 * Collects the ports and users a test asks for in two maps and turns them into bytes when Build,
 * LayOver or WriteTo runs, so the setters may be called in any order. Build covers the whole
 * length with filler first, and LayOver then writes the records on top. The writes end in
 * PutByteAt, which drops a position beyond the end, so a size that cuts a record needs no check
 * here.
 */
#include "datafile_builder/data_file_builder.h"

#include <algorithm>
#include <stdexcept>

namespace dockward::test {
namespace {

void PutText(Bytes& bytes, std::size_t record, layout::Stretch length, layout::Stretch chars,
             const StoredText& field) {
  // Checked before the first write, so a refused text leaves bytes unchanged.
  if (field.text.size() > chars.width) {
    throw std::invalid_argument("text longer than its field: " + field.text);
  }
  // A length byte that is given wins even where it disagrees with the text. Without one, "Alpha
  // Base" as a port's name stores 10, its 10 characters and then 10 padding bytes.
  const auto length_byte = field.length_byte.value_or(static_cast<std::uint8_t>(field.text.size()));
  PutByteAt(bytes, record + length.offset, length_byte);
  for (std::size_t i = 0; i < chars.width; ++i) {
    const char c = i < field.text.size() ? field.text[i] : field.padding;
    PutByteAt(bytes, record + chars.offset + i, static_cast<std::uint8_t>(c));
  }
}

void PutFill(Bytes& bytes, std::size_t record, layout::Stretch stretch, std::uint8_t fill) {
  for (std::size_t i = 0; i < stretch.width; ++i) {
    PutByteAt(bytes, record + stretch.offset + i, fill);
  }
}

void PutPort(Bytes& bytes, int port, const PortFields& fields) {
  const std::size_t base = layout::PortBase(port);
  PutText(bytes, base, layout::kPortNameLength, layout::kPortName, fields.name);
  PutText(bytes, base, layout::kShipNameLength, layout::kShipName, fields.last_ship);
  PutInt16At(bytes, base + layout::kStoredClass.offset, fields.stored_class);
  for (std::size_t product = 0; product < 3; ++product) {
    PutInt16At(bytes, base + layout::kOnHand[product].offset, fields.on_hand[product]);
    PutInt16At(bytes, base + layout::kProduction[product].offset, fields.production[product]);
    PutInt16At(bytes, base + layout::kPriceChange[product].offset, fields.price_change[product]);
  }
  PutInt16At(bytes, base + layout::kRobber.offset, fields.robber);
  // Without a fill these stretches keep what bytes already holds: filler under Build, the caller's
  // own bytes under LayOver.
  if (fields.unused_fill) {
    for (const layout::Stretch& unused : layout::kPortUnused) {
      PutFill(bytes, base, unused, *fields.unused_fill);
    }
  }
}

void PutUser(Bytes& bytes, int user, const UserName& name) {
  const std::size_t base = layout::UserBase(user);
  PutText(bytes, base, layout::kUserNameLength, layout::kUserName, name.name);
  if (name.unused_fill) {
    PutFill(bytes, base, layout::kUserUnused, *name.unused_fill);
  }
}

} // namespace

std::uint8_t FillerByte(std::size_t position) {
  // The remainder is 0 to 250, so the byte is 1 to 251: position 250 gives 251 and position 251
  // gives 1.
  return static_cast<std::uint8_t>(1 + position % 251);
}

DataFileBuilder& DataFileBuilder::SetPort(int port, const PortFields& fields) {
  // Port 0 has to be stopped here: its base would come out as 145027, one record before port 1,
  // and PutPort would write there unnoticed.
  if (port < 1 || port > layout::kPortCount) {
    throw std::invalid_argument("port out of range: " + std::to_string(port));
  }
  ports_[port] = fields;
  return *this;
}

DataFileBuilder& DataFileBuilder::SetUser(int user, const UserName& name) {
  if (user < 0) {
    throw std::invalid_argument("negative user number");
  }
  users_[user] = name;
  return *this;
}

DataFileBuilder& DataFileBuilder::SetSize(std::size_t bytes) {
  size_ = bytes;
  return *this;
}

Bytes DataFileBuilder::Build() const {
  Bytes bytes(size_);
  for (std::size_t i = 0; i < size_; ++i) {
    bytes[i] = FillerByte(i + 1);
  }
  LayOver(bytes);
  return bytes;
}

void DataFileBuilder::LayOver(Bytes& bytes) const {
  // Users go first, so where a user number reaches a port's record, as user 1152 does port 1's,
  // the port's fields win.
  for (const auto& [user, name] : users_) {
    PutUser(bytes, user, name);
  }
  for (const auto& [port, fields] : ports_) {
    PutPort(bytes, port, fields);
  }
}

void DataFileBuilder::WriteTo(const std::string& path) const {
  WriteFileBytes(path, Build());
}

std::vector<std::size_t> PortFieldPositions(int port,
                                            std::initializer_list<layout::Stretch> fields) {
  std::vector<std::size_t> positions;
  for (const layout::Stretch& field : fields) {
    const auto more = PositionsOf(layout::PortBase(port) + field.offset, field.width);
    positions.insert(positions.end(), more.begin(), more.end());
  }
  // The fields may be given in any order, but DiffRanges reports ascending positions. For port 5,
  // whose base is 145657, the stored class and the first price change give 145741, 145742, 145757
  // and 145758.
  std::sort(positions.begin(), positions.end());
  return positions;
}

} // namespace dockward::test
