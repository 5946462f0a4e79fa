#pragma once
// A file is judged by its first bytes before it is read whole: one that
// starts neither form of a packet, or whose header declares another size
// than the file has (a damaged or a huge sparse file), is refused without
// its bytes ever being held in memory.

#include "core/OpenedFile.h"

namespace data {

// Throws EDBClient with the engine's text when the opened file's first
// bytes are no packet's or declare a packet it cannot hold; loads the
// engine library for that when the file has any bytes (so "Error loading
// MIDAS.DLL" may come from here). Does nothing for an empty file. The
// first bytes stay with the file, whose whole read starts with them.
void CheckDeclaredSize(core::OpenedFile& file);

}  // namespace data
