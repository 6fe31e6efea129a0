/*
 * Finds a platform error code's row in the given table and picks the error for the operation that
 * failed.
 */
#include "services/platform/error_code_table.h"

#include "services/error.h"

#include <algorithm>

namespace dockward {

FileFailure FailureIn(std::span<const ErrorCodeMeaning> table, int code, FileOperation operation) {
  // Rows may stand in any order; of duplicates the first counts.
  const auto row = std::ranges::find(table, code, &ErrorCodeMeaning::code);
  if (row == table.end()) {
    return {errors::kPathFileAccess, false};
  }
  switch (operation) {
  case FileOperation::kOpen:
    return {row->on_open, row->access_refusal};
  case FileOperation::kRead:
    // The row's access_refusal concerns opening alone, so it is dropped from here on.
    return {row->on_read, false};
  case FileOperation::kWrite:
    return {row->on_write, false};
  case FileOperation::kFlush:
    return {row->on_flush, false};
  }
  return {errors::kPathFileAccess, false};
}

} // namespace dockward
