#pragma once

// The field edits. Each asks one question, checks the answer against the values the load of
// the same pass placed in the record, and writes an accepted value at once.

#include "datafile/layout.h"
#include "datafile/port_record.h"
#include "editor/session.h"

namespace dockward {

void EditPortName(Session& session, const PortRecord& record);
void EditLastShipName(Session& session, const PortRecord& record);
void EditLastRobber(Session& session, const PortRecord& record);
void EditClass(Session& session, const PortRecord& record);
void EditOnHand(Session& session, const PortRecord& record, Product product);
void EditProduction(Session& session, const PortRecord& record, Product product);
void EditPriceChange(Session& session, const PortRecord& record, Product product);

} // namespace dockward
