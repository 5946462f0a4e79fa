#pragma once
// The program's own file name and folder.

#include "core/Paths.h"  // ExtractFilePath, to place files beside the program
#include "core/String.h"

namespace core {

// Full path of the running executable: the system's bytes, as they are.
String ApplicationFileName();

// Test seam: makes ApplicationFileName() report `path`; an empty String
// restores the real one.
void SetApplicationFileNameOverride(const String& path);

}  // namespace core
