/*
 * Builds the JSON form of a port's record, with numbers taken from the decoded record and names
 * from its raw bytes, so both must belong to the same port.
 */
#include "ports/shown_values.h"

#include "datafile/fields.h"
#include "ports/names.h"

namespace dockward::ports {

namespace {

// The robber's name follows his number.
constexpr char kRobberKey = 'D';

} // namespace

nlohmann::json ShownValue(const WritableField& field, const PortBytes& bytes,
                          const PortRecord& record) {
  if (const std::optional<std::int16_t> number = field.held(field, record)) {
    return *number;
  }
  // JSON text has to be UTF-8, so the stored bytes are converted first.
  return NameAsUtf8(TextIn(bytes, field.text));
}

nlohmann::json ShownRobberName(const std::optional<std::string>& name) {
  // A missing name becomes JSON null, which keeps it apart from an empty one.
  return name ? nlohmann::json(NameAsUtf8(*name)) : nlohmann::json(nullptr);
}

nlohmann::ordered_json ShownRecord(std::int16_t port, const PortBytes& bytes,
                                   const PortRecord& record,
                                   const std::optional<std::string>& robber_name) {
  // The ordered form keeps keys as inserted: the port, then the fields in table order.
  nlohmann::ordered_json shown;
  shown[kPortKey] = port;
  for (const WritableField& field : WritableFields()) {
    shown[field.name] = ShownValue(field, bytes, record);
    if (field.key == kRobberKey) {
      shown[kRobberNameKey] = ShownRobberName(robber_name);
    }
  }
  return shown;
}

} // namespace dockward::ports
