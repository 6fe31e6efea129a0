#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dockward::ports {

// A count with its noun, as the reports and summaries give it: "1 line", "3 lines".
std::string Counted(std::size_t count, std::string_view one, std::string_view many);

} // namespace dockward::ports
