#pragma once
// The parts of a path, by one rule for every layer: the folder ends at the
// last "/", and the extension starts at the last "." after it. Paths are
// bytes, the system's or code page 950; a plain byte scan is right for both,
// since neither "/" nor "." is ever the second byte of a double-byte
// character (those are 0x40-0x7E and 0xA1-0xFE).

#include <string>
#include <string_view>

#include "core/String.h"

namespace core {

// The path up to and including its last "/"; empty for a bare name.
std::string FolderOf(std::string_view path);
// FolderOf as a folder to open: "." for a bare name.
std::string FolderToOpen(std::string_view path);
// The last part, after the last "/".
std::string BaseNameOf(std::string_view path);
// The extension of the last part, from its last "." ("." included); empty
// when there is none.
std::string ExtensionOf(std::string_view path);
// The last part without its extension; a name that starts with its only
// "." (".profile") is all stem.
std::string StemOf(std::string_view path);

// True when the path's extension is `extension` (".tsv"), ASCII letters in
// any case.
bool HasExtension(std::string_view path, std::string_view extension);
// True when the extension is ".xml" in any letter case: such a file holds
// the XML form of a packet, any other the binary form.
inline bool HasXmlExtension(std::string_view path) { return HasExtension(path, ".xml"); }

// The same rules on code page 950 Strings, under the names the program's
// platform gives them.
inline String ExtractFilePath(const String& fileName) { return String(FolderOf(fileName.view())); }
inline String ExtractFileExt(const String& fileName) {
  return String(ExtensionOf(fileName.view()));
}

}  // namespace core
