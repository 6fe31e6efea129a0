/*
 * Turns the program's arguments into one upper-cased text and that text into a port number,
 * refusing one out of range with the error for which ErrorTrap shows the usage.
 */
#include "dockward/command_line.h"

#include "datafile/layout.h"
#include "services/conversion/numeric.h"
#include "services/conversion/text.h"
#include "services/error.h"

namespace dockward {

std::string CommandLineText(std::span<const char* const> arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) {
      joined += ' ';
    }
    joined += arguments[i];
  }
  // For empty or blank text the search finds nothing, and the minimum keeps start at the size,
  // where substr gives an empty text instead of throwing.
  const std::size_t start = std::min(joined.find_first_not_of(' '), joined.size());
  const std::size_t end = joined.find_first_of(std::string_view("\r\0", 2), start);
  return UpperCase(std::string_view(joined).substr(start, end - start));
}

std::int16_t PortFromCommandLine(std::string_view text) {
  const std::int16_t port = ConvertToInteger(text);
  if (port < kFirstPort || port > kLastPort) {
    RaiseError(errors::kInvalidSyntax);
  }
  return port;
}

} // namespace dockward
