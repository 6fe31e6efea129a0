#pragma once

// How a fuzzer reports a broken promise: the promise in words, then an abort, so that
// libFuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

namespace dockward::fuzzing {

inline void Require(bool holds, const char* promise) {
  if (holds) {
    return;
  }
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

} // namespace dockward::fuzzing
