#pragma once

// The sound trading record of the tests of dockward-ports, written once.

#include "datafile_builder/data_file_builder.h"

namespace dockward::ports {

// A port of class 4 from its signs and as stored, whose stock 500, 600, 700 against production
// 100, 200, 300 and price changes 10, 25, -5 every rule takes.
inline test::PortFields TradingPort() {
  test::PortFields port;
  port.name = "Alpha Base";
  port.stored_class = 4;
  port.on_hand = {500, 600, 700};
  port.production = {100, 200, 300};
  port.price_change = {10, 25, -5};
  return port;
}

} // namespace dockward::ports
