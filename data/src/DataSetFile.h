#pragma once
// A dataset's binding to its file: the open's read, the packet it keeps,
// the lock that shows other programs the file is in use here, and the
// saves made under that lock. The dataset decides when; this object knows
// how, and what the file held when it was read.
//
// The lock is the descriptor the read went through, so nothing of ours can
// come between the read and the lock. It lasts until Release, and for
// kRead not past the read.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "EngineData.h"
#include "PacketBuffer.h"
#include "core/OpenedFile.h"
#include "core/String.h"
#include "data/FileUse.h"

namespace data {

class DataSetFile {
 public:
  // What the file held when the last read read it.
  enum class Content { kUnknown, kEmpty, kHeldPacket };

  FileUse Use() const { return use_; }
  void SetUse(FileUse use) { use_ = use; }
  // Whether a close writes the file back.
  bool ClosesWrite() const { return use_ == FileUse::kHold; }

  // Opens the file with the lock its use asks and reads it whole into the
  // held packet; a missing file reads as nothing and drops a lock kept
  // since an earlier open. Throws as core::OpenedFile's open and read do,
  // and as the size check does for a header that lies.
  void Read(const core::String& path);

  // The packet read from the file or serialized at the last close.
  PacketBuffer* Packet() const { return packet_.get(); }
  void SetPacket(std::unique_ptr<PacketBuffer> packet) { packet_ = std::move(packet); }
  void DropPacket() { packet_.reset(); }
  Content FileContent() const { return content_; }
  // The held packet no longer is the file's content (it was loaded and
  // dropped, or the open is over).
  void ForgetContent() { content_ = Content::kUnknown; }

  // Replaces the content of the dataset's own file with the held packet
  // (an empty file when there is none), under the lock this object holds.
  void SaveHeldPacket(const core::String& path);
  // Replaces the dataset's own file with `data` serialized in `form` as
  // the engine makes it, and keeps the binary packet made beside it, under
  // the lock this object holds. Throws as the replace and the engine do.
  void SaveStreamed(const core::String& path, const EngineData& data, cds_packet_form form);
  // Replaces `path` with `size` bytes at `data`; the lock held counts when
  // `path` leads to the locked file.
  void Save(const core::String& path, const std::uint8_t* data, std::size_t size) const;

  // Gives up the lock (with the data it guarded).
  void Release();

 private:
  void ReadOpened(core::OpenedFile& file);

  FileUse use_ = FileUse::kHold;
  std::unique_ptr<PacketBuffer> packet_;
  Content content_ = Content::kUnknown;
  std::unique_ptr<core::OpenedFile> lock_;
  // A save of the dataset's own file has put a new file in the locked one's
  // place since the read.
  bool lockReplaced_ = false;
};

}  // namespace data
