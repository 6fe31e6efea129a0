#pragma once

// The field edits. Each asks its field's question, checks the answer against the values the
// load of the same pass placed in the record, and writes an accepted value at once.

#include "datafile/field_rules.h"
#include "datafile/port_record.h"
#include "editor/session.h"

namespace dockward {

// One edit: the refusal before the question, or the question, the answer and either its
// refusal or its writes, each on the medium before the next.
void RunFieldEdit(Session& session, const PortRecord& record, const WritableField& field);

} // namespace dockward
