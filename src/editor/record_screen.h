#pragma once

#include "datafile/port_record.h"
#include "services/console/console.h"
#include "services/file/data_file.h"

#include <cstdint>
#include <string_view>

namespace dockward {

// A field's key and label in the screen's colours; leaves the value's colour in force.
void ShowFieldLabel(Console& console, std::string_view key, std::string_view label,
                    std::int16_t flag);

// The pass's load, which prints the screen's empty first line on its way, between the stock
// and the production.
PortRecord LoadPortRecord(DataFile& file, Console& console, std::int16_t port);
void LoadPortRecord(DataFile& file, Console& console, std::int16_t port, PortRecord& record);

// Lines 2 to 16 of the record screen; the load has printed the empty first line.
void ShowRecordScreen(Console& console, const PortRecord& record);

} // namespace dockward
