#pragma once
// The engine's function table for the packet tests, which link the engine
// library directly and check it through its C interface alone.

#include <string>

#include "cdsengine.h"

namespace hostile {

// The table for the header's interface version; aborts the test run when
// the library does not offer it.
const cds_api& Api();

// last_error(), as a string.
std::string LastError();

}  // namespace hostile
