#pragma once
// The texts the core layer raises, written once.

namespace core::messages {

inline constexpr const char* kCannotOpenFile = "Cannot open file %s";
inline constexpr const char* kCannotCreateFile = "Cannot create file %s";
// A save that failed after its new file was created: the file's full path,
// then the system's text for the cause.
inline constexpr const char* kCannotWriteFile = "Cannot write file %s: %s";
inline constexpr const char* kCannotReplaceFile = "Cannot replace file %s: %s";
// A new file that may not replace one: the full path, then the cause.
inline constexpr const char* kCannotCreateFileBecause = "Cannot create file %s: %s";
inline constexpr const char* kNameTaken =
    "Cannot create file %s: a file of that name appeared meanwhile";
inline constexpr const char* kCannotFlushFolder = "Cannot flush the folder of file %s: %s";
// A file that a writer outside the program may not change now.
inline constexpr const char* kFileInUse = "Cannot change file %s: it is open in another program";
inline constexpr const char* kResourceNotFound = "Resource %s not found";

}  // namespace core::messages
