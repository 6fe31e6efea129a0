/*
 * Joins a count to its noun; only 1 takes the singular, so 0 gives the plural.
 */
#include "dockward_ports/output/counted.h"

namespace dockward::ports {

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

} // namespace dockward::ports
