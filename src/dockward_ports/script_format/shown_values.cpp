#include "dockward_ports/script_format/shown_values.h"

#include "datafile/fields.h"
#include "dockward_ports/script_format/names.h"

#include <array>
#include <charconv>
#include <vector>

namespace dockward::ports {

namespace {

// The keys as JSON strings, each written by the library once: the port's, then the fields' in
// the order of the record screen with the user's name after the number of a field that names
// one.
const std::vector<std::string>& DumpedKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> dumped = {nlohmann::json(kPortKey).dump()};
    for (const WritableField& field : WritableFields()) {
      dumped.push_back(nlohmann::json(field.name).dump());
      if (field.shown == ShownAs::kNameOfUser) {
        dumped.push_back(nlohmann::json(kRobberNameKey).dump());
      }
    }
    return dumped;
  }();
  return keys;
}

// A member as the library writes it: the key, a colon, the value; an integer straight into the
// line, so that no value is made for it.
void AppendMember(std::string& out, bool first, const std::string& key,
                  const nlohmann::json& value) {
  if (!first) {
    out += ',';
  }
  out += key;
  out += ':';
  if (value.is_number_integer()) {
    std::array<char, 8> digits{};
    const auto end = std::to_chars(digits.begin(), digits.end(), value.get<std::int16_t>()).ptr;
    out.append(digits.data(), end);
  } else {
    out += value.dump();
  }
}

} // namespace

nlohmann::json ShownValue(const WritableField& field, const PortBytes& bytes,
                          const PortRecord& record) {
  if (const std::optional<std::int16_t> number = field.held(field, record)) {
    return *number;
  }
  return NameAsUtf8(TextIn(bytes, field.text));
}

nlohmann::json ShownRobberName(const std::optional<std::string>& name) {
  return name ? nlohmann::json(NameAsUtf8(*name)) : nlohmann::json(nullptr);
}

void AppendShownRecord(std::string& out, std::int16_t port, const PortBytes& bytes,
                       const PortRecord& record, const std::optional<std::string>& robber_name) {
  const std::vector<std::string>& keys = DumpedKeys();
  auto key = keys.begin();
  out += '{';
  AppendMember(out, true, *key++, port);
  for (const WritableField& field : WritableFields()) {
    AppendMember(out, false, *key++, ShownValue(field, bytes, record));
    if (field.shown == ShownAs::kNameOfUser) {
      AppendMember(out, false, *key++, ShownRobberName(robber_name));
    }
  }
  out += "}\n";
}

} // namespace dockward::ports
