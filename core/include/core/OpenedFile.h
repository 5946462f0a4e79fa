#pragma once
// The one door to a dataset file: an open of it, with the lock by which the
// program and the tool see each other's use, through which the whole file is
// read, and which stays open as that lock for as long as its holder keeps it.
//
// For reading, the lock is shared and taken without waiting: a writer of
// this project that holds the file makes the open fail, and the program
// never freezes. A hold (the program's open, kept until its data is
// released) is a read that also excludes every other hold: one program at
// a time has a file's data, while the tool's readers still read it. For a change (the tool's
// read-modify-write), writers queue on a record lock of the file, and a reader's shared lock
// refuses the change. Locks belong to the file the open found; since every save puts a new file in
// its place, the open checks that the name still leads to the file it locked, and opens again when
// a save came between. Programs that take no lock may still read, replace or delete the file
// meanwhile. A process that dies leaves no lock behind. Every call goes through FileIo.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/FileBuffer.h"
#include "core/Files.h"
#include "core/String.h"

namespace core {

class OpenedFile {
 public:
  // kReplace: a change by a save that replaces the file (ReplacingFile),
  // which must open it for writing; its refusals are EFCreateError "Cannot
  // create file %s", but for a file in use.
  enum class Purpose { kRead, kChange, kHold, kReplace };

  // Opens and locks the regular file at `path`. Throws EFOpenError "Cannot
  // open file %s" when it cannot be opened or locked, is no regular file,
  // (kRead, kHold) a writer holds it or (kHold) another holder does; for kChange, "Cannot change
  // file %s: it is open in another program" when a reader holds it.
  OpenedFile(const String& path, Purpose purpose);
  // The same, but null when nothing that counts as a file is there: no
  // entry of that name (or none the system lets this process see) or a
  // directory.
  static std::unique_ptr<OpenedFile> OpenIfPresent(const String& path, Purpose purpose);
  // Closes the file, and so gives up the lock.
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  // For a file that a save has replaced, which its name no longer leads
  // to: its last close frees its cached pages, which takes a while for a
  // large file, so the close is left to a thread of its own (done on the
  // spot, through the seam, while a test has installed one). The lock it
  // held guards nothing by then.
  static void CloseReplaced(std::unique_ptr<OpenedFile> file);

  // Whether `systemPath` leads to the file this object has open; nothing
  // when the system cannot tell (either look-up failed).
  std::optional<bool> IsFileAt(const std::string& systemPath) const;

  // The file's size at the open.
  std::uint64_t Size() const { return size_; }
  // Up to `count` first bytes, read once; the whole read starts with them.
  const Bytes& FirstBytes(std::size_t count);

  // Reads the whole file, once, from where the first bytes end. Where it
  // lands: in the `capacity` bytes at `room` when the file fits there
  // (kRoom), else in `buffer` (kBuffer), whose former content is lost; a
  // file that outgrew the room during the read has overwritten it. `size`
  // gets the size read. Throws EFOpenError "Cannot open file %s" when a read
  // fails.
  enum class ReadPlace { kRoom, kBuffer };
  ReadPlace ReadAll(std::uint8_t* room, std::size_t capacity, FileBuffer& buffer,
                    std::size_t& size);
  void ReadAll(FileBuffer& buffer);
  Bytes ReadAll();

  // For a reader whose memory must not grow with the file: the next bytes,
  // up to `size`, into `into` (fewer only at the end; 0 there), from the
  // file's start. Not mixed with FirstBytes or ReadAll. Throws EFOpenError
  // "Cannot open file %s" when a read fails.
  std::size_t ReadPiece(std::uint8_t* into, std::size_t size) { return ReadUpTo(into, size); }

 private:
  OpenedFile(const String& path, int fd, std::uint64_t size) : path_(path), fd_(fd), size_(size) {}
  // Reads up to `size` bytes at `into`, going on after short reads; fewer
  // only at the end of the file.
  std::size_t ReadUpTo(std::uint8_t* into, std::size_t size);
  // Reads the rest into `buffer` after its first `filled` bytes.
  std::size_t ReadRest(FileBuffer& buffer, std::size_t filled);

  String path_;
  int fd_;
  std::uint64_t size_;
  Bytes first_;
  bool firstRead_ = false;
};

}  // namespace core
