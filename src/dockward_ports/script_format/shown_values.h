#pragma once

// A port record as JSON: the values the record screen shows, under the names scripts use.
// show --json writes them, apply compares with them, and the change lines print them.

#include "datafile/field_rules.h"
#include "datafile/port_record.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace dockward::ports {

inline constexpr std::string_view kPortKey = "port";
inline constexpr std::string_view kRobberNameKey = "last_robber_name";

// A writable field's value: a name cut to its length and decoded one to one, a number as the
// screen shows it (the derived class, a price change's magnitude).
nlohmann::json ShownValue(const WritableField& field, const PortBytes& bytes,
                          const PortRecord& record);
// The robber's name as the screen shows it, or null where it shows "Nobody".
nlohmann::json ShownRobberName(const std::optional<std::string>& name);

// Appends the record's line of JSON Lines: one object with every key in the order of the record
// screen, as nlohmann/json writes it. Each key and each name is written by the library; the
// line is put together here, since building the library's object for each of 400 records
// would cost more than reading them.
void AppendShownRecord(std::string& out, std::int16_t port, const PortBytes& bytes,
                       const PortRecord& record, const std::optional<std::string>& robber_name);

} // namespace dockward::ports
