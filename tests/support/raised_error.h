#pragma once

// The tests of the numbered errors: which one an operation raised.

#include "services/error.h"

namespace dockward::test {

// The number of the error that call raises, 0 when it raises none.
int RaisedError(auto call) {
  try {
    call();
  } catch (const RunError& error) {
    return error.Number();
  }
  return 0;
}

} // namespace dockward::test
