#pragma once

// Builds the bytes of a cxdata.dat from named field values, so that a test states the record
// it needs and never depends on a file copied from somewhere.
//
//   DataFileBuilder file;
//   PortFields port;
//   port.name = "Alpha Base";
//   port.on_hand = {100, 200, 300};
//   port.price_change = {-10, 25, 5};
//   port.robber = 7;
//   file.SetPort(5, port).SetUser(7, {"Blackbeard"});
//   file.WriteTo(dir.File("cxdata.dat"));
//
// Every byte that no port or user sets, the unused stretches of the records included, holds
// FillerByte(position): never 0 and different from its neighbours, so a test can prove that
// an edit left them alone and a shifted write shows.

#include "datafile_builder/data_file_layout.h"
#include "datafile_builder/file_bytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dockward::test {

// A text field as the file stores it: a length byte, then the characters, then padding to
// the field's width.
struct StoredText {
  StoredText() = default;
  // So that a plain text can be given where a field is expected: port.name = "Alpha".
  StoredText(const char* chars) : text(chars) {}
  StoredText(std::string chars, std::optional<std::uint8_t> length = std::nullopt, char pad = ' ')
      : text(std::move(chars)), length_byte(length), padding(pad) {}

  // The characters at the start of the field; at most the field's width (20 or 40). To store
  // arbitrary bytes across the whole field, give all of them here.
  std::string text;
  // The length byte; text.size() when absent. May exceed the field's width.
  std::optional<std::uint8_t> length_byte;
  // Fills the field after text: a blank or NUL, or any other byte.
  char padding = ' ';
};

// The named fields of one port record, as stored.
struct PortFields {
  StoredText name;
  StoredText last_ship;
  std::int16_t stored_class = 0;
  // Fuel ore, organics, equipment, each.
  std::array<std::int16_t, 3> on_hand{};
  std::array<std::int16_t, 3> production{};
  // Signed as stored: the sign is the product's part of the trade pattern.
  std::array<std::int16_t, 3> price_change{};
  std::int16_t robber = 0;
  // The byte of every unused stretch of this record; FillerByte when absent.
  std::optional<std::uint8_t> unused_fill;
};

// One user-name record.
struct UserName {
  UserName() = default;
  UserName(StoredText user_name, std::optional<std::uint8_t> fill = std::nullopt)
      : name(std::move(user_name)), unused_fill(fill) {}

  StoredText name;
  // The byte of the 85 unused bytes of this record; FillerByte when absent.
  std::optional<std::uint8_t> unused_fill;
};

// The byte left at 1-based position wherever the builder sets nothing.
std::uint8_t FillerByte(std::size_t position);

class DataFileBuilder {
public:
  // port is 1..400; a later call for the same port replaces the earlier one.
  DataFileBuilder& SetPort(int port, const PortFields& fields);
  // user is the record number (the robber number that names it), 0 or more.
  DataFileBuilder& SetUser(int user, const UserName& name);
  // The file's length in bytes; layout::kFullFileSize (through port 400) unless set. A shorter
  // file cuts off whatever lies beyond, part of a record included.
  DataFileBuilder& SetSize(std::size_t bytes);

  Bytes Build() const;
  // Writes the ports and users set over bytes, as Build does over its filler; every byte
  // they don't set stays as it is, and the size set plays no part.
  void LayOver(Bytes& bytes) const;
  // Build, written to path; throws std::runtime_error on failure.
  void WriteTo(const std::string& path) const;

private:
  std::map<int, PortFields> ports_;
  std::map<int, UserName> users_;
  std::size_t size_ = layout::kFullFileSize;
};

// The 1-based positions of the given fields of port's record, ascending, to compare with
// DiffRanges: PortFieldPositions(5, {layout::kStoredClass, layout::kPriceChange[0]}).
std::vector<std::size_t> PortFieldPositions(int port,
                                            std::initializer_list<layout::Stretch> fields);

} // namespace dockward::test
