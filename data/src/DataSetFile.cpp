#include "DataSetFile.h"

#include <utility>

#include "PacketSizeCheck.h"
#include "StreamedFileSave.h"
#include "core/Files.h"

namespace data {
namespace {

core::OpenedFile::Purpose PurposeOf(FileUse use) {
  switch (use) {
    case FileUse::kHold:
      return core::OpenedFile::Purpose::kHold;
    case FileUse::kChange:
      return core::OpenedFile::Purpose::kChange;
    case FileUse::kRead:
      break;
  }
  return core::OpenedFile::Purpose::kRead;
}

}  // namespace

void DataSetFile::Read(const core::String& path) {
  // A lock kept with data from a failed close goes first: the system keeps
  // each open's locks apart, so this process's own would refuse the new
  // one. The save of that data takes a lock of its own, should this open
  // fail.
  Release();
  std::unique_ptr<core::OpenedFile> file = core::OpenedFile::OpenIfPresent(path, PurposeOf(use_));
  if (!file) return;
  CheckDeclaredSize(*file);
  ReadOpened(*file);
  if (use_ != FileUse::kRead) lock_ = std::move(file);
}

void DataSetFile::ReadOpened(core::OpenedFile& file) {
  // The file is normally the packet the last close wrote, so the held
  // packet's memory takes it, and no second packet-sized block is needed.
  // A read that fails or outgrows it has overwritten the held packet, so it
  // is dropped then; a file too large for it is read on its own.
  std::uint8_t* room = packet_ != nullptr ? packet_->EngineBytes() : nullptr;
  const std::size_t capacity = room != nullptr ? packet_->size() : 0;
  core::FileBuffer buffer;
  std::size_t size = 0;
  core::OpenedFile::ReadPlace place = core::OpenedFile::ReadPlace::kBuffer;
  try {
    place = file.ReadAll(room, capacity, buffer, size);
  } catch (...) {
    if (room != nullptr && file.Size() <= capacity) packet_.reset();
    throw;
  }
  // An empty file wrote nothing, and leaves the held packet as it was.
  if (size == 0) {
    content_ = Content::kEmpty;
    return;
  }
  if (place == core::OpenedFile::ReadPlace::kRoom) {
    packet_->TakeOverBytes(size);
  } else {
    packet_ = std::make_unique<PacketBuffer>(std::move(buffer));
  }
  content_ = Content::kHeldPacket;
}

void DataSetFile::SaveHeldPacket(const core::String& path) {
  if (packet_ != nullptr) {
    Save(path, packet_->data(), packet_->size());
  } else {
    Save(path, nullptr, 0);
  }
  lockReplaced_ = lock_ != nullptr;
}

void DataSetFile::SaveStreamed(const core::String& path, const EngineData& data,
                               cds_packet_form form) {
  packet_.reset();
  packet_ = SaveFileKeepingPacket(data, form, path, lock_.get());
  lockReplaced_ = lock_ != nullptr;
}

void DataSetFile::Save(const core::String& path, const std::uint8_t* data, std::size_t size) const {
  core::ReplaceFile(path, lock_.get(), data, size);
}

void DataSetFile::Release() {
  if (lockReplaced_) {
    // Its pages go with its last close, which the command need not wait for.
    core::OpenedFile::CloseReplaced(std::move(lock_));
  }
  lock_.reset();
  lockReplaced_ = false;
}

}  // namespace data
