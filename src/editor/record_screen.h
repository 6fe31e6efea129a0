#pragma once

#include "datafile/field_rules.h"
#include "datafile/port_record.h"
#include "services/console/console.h"
#include "services/file/data_file.h"

#include <cstdint>
#include <string_view>

namespace dockward {

// A field's key and label in the screen's colours, ended as the value that follows is shown;
// leaves the value's colour in force.
void ShowFieldLabel(Console& console, std::string_view key, std::string_view label, ShownAs shown);

// The pass's load and its screen: the reads up to the stock, the screen's empty first line,
// the reads of the production, then the rest of the screen, so that a read of the production
// that fails comes after the first line.
void LoadAndShowRecordScreen(DataFile& file, Console& console, std::int16_t port,
                             PortRecord& record);

// Lines 2 to 16 of the record screen, below its empty first line.
void ShowRecordScreen(Console& console, const PortRecord& record);

} // namespace dockward
