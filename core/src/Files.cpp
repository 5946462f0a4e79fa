// Reading files and asking about them; the reads go through OpenedFile,
// replacing them is ReplaceFile.cpp.

#include "core/Files.h"

#include "core/FileIo.h"
#include "core/OpenedFile.h"

namespace core {

bool FileExists(const String& path) {
  struct stat st {};
  return CurrentFileIo().Stat(ToSystemPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsRegularFile(const String& path) {
  struct stat st {};
  return CurrentFileIo().Stat(ToSystemPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Bytes ReadWholeFile(const String& path) {
  return OpenedFile(path, OpenedFile::Purpose::kRead).ReadAll();
}

void ReadWholeFile(const String& path, FileBuffer& buffer) {
  buffer.SetSize(0);
  OpenedFile(path, OpenedFile::Purpose::kRead).ReadAll(buffer);
}

}  // namespace core
