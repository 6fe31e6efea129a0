/*
 * Parses port numbers and lists of them. ReadPortNumber gives nothing for bad text, which the list
 * parsing turns into a usage error quoting the item at fault. A list is cut at commas and an item
 * at its first dash, and each port named sets a flag in a table indexed by port number. The final
 * pass over that table gives port order and drops duplicates: 5,3-5 becomes 3, 4, 5.
 */
#include "dockward_ports/script_format/port_list.h"

#include "datafile/layout.h"
#include "dockward_ports/output/exit_status.h"
#include "services/error.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

namespace dockward::ports {

namespace {

// Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about a literal + std::string
// in optimised builds.
[[noreturn]] void RaiseBadList(std::string_view item, std::string_view why) {
  std::string message = "'";
  message.append(item).append("' ").append(why).append(
      ": ports are all, N, N-M or a comma-separated list of these, each from 1 to 400");
  RaiseError(kUsageError, std::move(message));
}

std::int16_t PortOf(std::string_view item, std::string_view number) {
  const std::optional<std::int16_t> port = ReadPortNumber(number);
  if (!port) {
    // Digits alone failed on range, as 401 does; an empty or mixed text, as in 5- or x, is no
    // number at all.
    RaiseBadList(item,
                 number.find_first_not_of("0123456789") == std::string_view::npos && !number.empty()
                     ? "is not a port from 1 to 400"
                     : "is not a port number");
  }
  return *port;
}

} // namespace

std::optional<std::int16_t> ReadPortNumber(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  // A plain integer may have leading zeros; past them, no number of more than three digits is
  // a port, and three keep the sum small.
  const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
  if (digits.size() > 3) {
    return std::nullopt;
  }
  // Text of zeros alone leaves no digits, so port stays 0 and the range check refuses it; 007
  // gives 7.
  int port = 0;
  for (const char digit : digits) {
    port = port * 10 + (digit - '0');
  }
  if (port < kFirstPort || port > kLastPort) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(port);
}

std::vector<std::int16_t> ParsePortList(std::string_view text) {
  std::array<bool, kLastPort + 1> named{};
  if (text == "all") {
    named.fill(true);
  } else {
    std::size_t start = 0;
    // The bound includes text.size() so that an empty list or a trailing comma still yields an
    // empty item, which is refused. After the last item start is text.size() + 1 and the loop
    // ends.
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find(',', start), text.size());
      const std::string_view item = text.substr(start, end - start);
      // Without a dash, substr(0, npos) is the whole item. In 1-2-3 the second half is 2-3, which
      // is refused.
      const std::size_t dash = item.find('-');
      const std::int16_t first = PortOf(item, item.substr(0, dash));
      const std::int16_t last =
          dash == std::string_view::npos ? first : PortOf(item, item.substr(dash + 1));
      if (last < first) {
        RaiseBadList(item, "runs backwards");
      }
      for (std::int16_t port = first; port <= last; ++port) {
        named[static_cast<std::size_t>(port)] = true;
      }
      start = end + 1;
    }
  }
  std::vector<std::int16_t> ports;
  for (std::int16_t port = kFirstPort; port <= kLastPort; ++port) {
    if (named[static_cast<std::size_t>(port)]) {
      ports.push_back(port);
    }
  }
  return ports;
}

} // namespace dockward::ports
