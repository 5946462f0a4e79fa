#pragma once
// A file is judged by its header before it is read whole: one whose header
// declares another size than the file has (a damaged or a huge sparse
// file) is refused without its bytes ever being held in memory.

#include "core/String.h"

namespace data {

// Throws EDBClient with the engine's text when the file at `path` cannot
// hold the packet its header declares; loads the engine library for that
// when the file has any bytes (so "Error loading MIDAS.DLL" may come from
// here). Does nothing for an empty file or one it cannot read, which the
// whole read reports.
void CheckDeclaredSize(const core::String& path);

}  // namespace data
