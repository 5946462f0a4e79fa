#pragma once
// A canonical text of everything a loaded dataset holds, read back through
// the C table: fields, parameters, field properties, the records in the
// default order with every value (doubles by their bits), and the count of
// logged changes. Two loads hold the same data exactly when their
// snapshots are equal.

#include <string>

#include "cdsengine.h"

namespace testsupport {

// Returns false, with `error` set, when a reading call fails on data the
// engine accepted (itself a fault).
bool Snapshot(cds_data* data, std::string& out, std::string& error);

}  // namespace testsupport
