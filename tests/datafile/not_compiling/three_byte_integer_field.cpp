// An integer field of a width that the record's accessors don't take: this must not compile.
#include "datafile/layout.h"

namespace dockward {

inline constexpr IntegerSpot kThreeBytes = {106, 3};

} // namespace dockward
