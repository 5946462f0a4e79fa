#pragma once
// File reading and replacing, as the dataset needs them. Paths are code
// page 950 Strings; they are converted to the system's encoding here.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FileBuffer.h"
#include "core/String.h"

namespace core {

class OpenedFile;
using Bytes = std::vector<std::uint8_t>;

// True when an entry of that name exists and is not a directory.
bool FileExists(const String& path);

// True when the path names a regular file (after following links).
bool IsRegularFile(const String& path);

// Reads the whole file, through one OpenedFile for reading: other readers
// may read it meanwhile, a writer of this project that holds it makes the
// read fail. Only a regular file is read: a FIFO, a device or a directory
// fails without blocking.
// Throws EFOpenError "Cannot open file %s" when it cannot be opened or read.
Bytes ReadWholeFile(const String& path);
// The same, into `buffer`, which keeps its memory for the next read; its
// former content is lost, also when the read fails.
void ReadWholeFile(const String& path, FileBuffer& buffer);
// Replaces the file's content with `bytes` without ever leaving a torn file:
// a new file is created exclusively beside the target, written whole,
// flushed and closed, renamed over the target, and the folder is flushed.
// A symbolic link at the path is replaced through to its target.
// Throws EFCreateError "Cannot create file %s" before anything is touched
// when the target cannot be written (a file without any write permission
// bit counts as read-only even for root; a directory or any other entry
// that is not a regular file in its place refuses too; so do a link loop and
// a read-only file system), or when the temporary file cannot be created.
// Throws EWriteError with the path and the system's text for the cause when
// a later step fails: "Cannot write file %s: %s" (writing, flushing or
// closing the new file), "Cannot replace file %s: %s" (the rename); on these
// failures the old file is intact and the new one is removed. After the
// rename only the folder's flush can fail, "Cannot flush the folder of file
// %s: %s": the new content is then in place but may not survive a power cut.
// The new file keeps the permission bits of the one it replaces.
// A file that exists is replaced under the writers' lock of OpenedFile,
// taken after the checks above and held until the folder is flushed: while
// a reader or a holder of this project has it open, EFOpenError "Cannot
// change file %s: it is open in another program" is thrown and nothing is
// touched. A new name takes no lock. `held` is the caller's own open of the
// file (for a change, or the program's hold), which counts as that lock when
// the path still leads to its file; null for none.
void ReplaceFile(const String& path, const Bytes& bytes);
void ReplaceFile(const String& path, const std::uint8_t* data, std::size_t size);
void ReplaceFile(const String& path, const OpenedFile* held, const std::uint8_t* data,
                 std::size_t size);

// Whether a save may put a file at `path` (a system path, its links
// followed): create it, or replace the one there, as ReplaceFile's refusal
// judges it; with `folderToo`, also whether the folder lets a new file be
// made in it. Asked before any work, so that a failure names the file.
// Through the I/O seam.
struct SaveRefusal {
  enum Kind { kNone, kDirectory, kNotRegularFile, kReadOnly, kSystem } kind = kNone;
  int error = 0;  // the system's cause, for kReadOnly and kSystem
  explicit operator bool() const { return kind != kNone; }
};
SaveRefusal WhyNoSaveAt(const std::string& path, bool folderToo);

// ReplaceFile in pieces, for content made as it is written: the
// constructor refuses as ReplaceFile does and creates the new file, Write
// adds to it, and Commit does the rest. A failure of either throws as
// ReplaceFile's steps do and removes the new file; the object is then done.
// An object destroyed without its Commit removes the new file and leaves
// the old one as it was.
class ReplacingFile {
 public:
  explicit ReplacingFile(const String& path);
  ReplacingFile(const String& path, const OpenedFile* held);
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  void Write(const std::uint8_t* data, std::size_t size);
  void Commit();
  // The new file (system path), named as TemporaryNameFor names it.
  const std::string& TemporaryName() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A new file that never replaces one ("create, never replace"): made empty
// under a temporary name beside `path` (as TemporaryNameFor names it),
// filled by the caller through that name, and put in place by Commit only
// when no entry has taken the name by then. The constructor throws
// EFCreateError "Cannot create file %s: %s" (the system's text for the
// cause) when the temporary cannot be made. Commit flushes the new file and
// moves it in place, throwing EFCreateError "Cannot create file %s: a file
// of that name appeared meanwhile" or "Cannot create file %s: %s" and
// removing it on a failure; then it flushes the folder, "Cannot flush the
// folder of file %s: %s" (EWriteError) when that fails, with the file in
// place. An object destroyed without its Commit removes the new file.
class CreatingFile {
 public:
  explicit CreatingFile(const String& path);
  ~CreatingFile();
  CreatingFile(const CreatingFile&) = delete;
  CreatingFile& operator=(const CreatingFile&) = delete;

  // The new file (system path) until Commit.
  const std::string& TemporaryName() const { return temporary_; }
  void Commit();

 private:
  String path_;
  std::string target_;
  std::string temporary_;
  bool placed_ = false;
};

}  // namespace core
