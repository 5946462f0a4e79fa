#pragma once
// The program's own file name and folder.

#include "core/String.h"

namespace core {

// Full path of the running executable: the system's bytes, as they are.
String ApplicationFileName();

// Test seam: makes ApplicationFileName() report `path`; an empty String
// restores the real one.
void SetApplicationFileNameOverride(const String& path);

// The path up to and including its last "/", or empty when there is none.
// Under a code page 950 locale the second byte of a valid double-byte
// character never counts as a separator, and a lead byte that has no valid
// trail byte after it never hides the byte that follows.
String ExtractFilePath(const String& fileName);

// The extension from the last "." after the last separator, "." included;
// empty when there is none.
String ExtractFileExt(const String& fileName);

// ASCII lower case; double-byte characters are left as they are.
String LowerCase(const String& text);

}  // namespace core
