#pragma once

// Reading and writing single fields of a record: integers of one byte, or of two bytes least
// significant byte first, and text fields of a length byte and fixed-width characters. The same
// fields are read from the file one at a time, as the editor does, or from a record's bytes read
// whole.

#include "datafile/layout.h"
#include "services/file/data_file.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dockward {

// A one-byte field holds 0 to 255; the value written keeps its low byte.
std::int16_t GetInteger(DataFile& file, std::int32_t base, IntegerSpot spot);
void PutInteger(DataFile& file, std::int32_t base, IntegerSpot spot, std::int16_t value);

// Sets text to the field's text cut to its length byte (the whole field when that exceeds the
// width) and filled with blanks to the field's width; reads the length byte, then the
// characters. Refilling the same string at every pass keeps its storage.
void GetText(DataFile& file, std::int32_t base, TextFieldSpot spot, std::string& text);
// Stores the characters of text (at most the width) with NUL bytes to the width: first the
// length byte, then the characters.
void PutText(DataFile& file, std::int32_t base, TextFieldSpot spot, std::string_view text);

// The same fields within the bytes of a whole record.
std::int16_t IntegerIn(std::span<const std::uint8_t> record, IntegerSpot spot);
void SetIntegerIn(std::span<std::uint8_t> record, IntegerSpot spot, std::int16_t value);
// The text cut to its length byte, without the blanks GetText fills in.
std::string_view TextIn(std::span<const std::uint8_t> record, TextFieldSpot spot);
void SetTextIn(std::span<std::uint8_t> record, TextFieldSpot spot, std::string_view text);

} // namespace dockward
