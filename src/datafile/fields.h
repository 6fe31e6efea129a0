#pragma once

// Reading and writing single fields of a record: 16-bit integers least significant byte
// first, and text fields of a length byte and fixed-width characters.

#include "datafile/layout.h"
#include "services/file/data_file.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dockward {

std::int16_t GetInteger(DataFile& file, std::int32_t base, FieldSpot spot);
void PutInteger(DataFile& file, std::int32_t base, FieldSpot spot, std::int16_t value);

// Sets text to the field's text cut to its length byte (the whole field when that exceeds the
// width) and filled with blanks to the field's width; reads the length byte, then the
// characters. Refilling the same string at every pass keeps its storage.
void GetText(DataFile& file, std::int32_t base, TextFieldSpot spot, std::string& text);
// Stores the characters of text (at most the width) with NUL bytes to the width: first the
// length byte, then the characters.
void PutText(DataFile& file, std::int32_t base, TextFieldSpot spot, std::string_view text);

} // namespace dockward
