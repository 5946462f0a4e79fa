#include "DataSetFile.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "EngineTable.h"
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

// A block of the engine's for a read of `size` bytes, one more than the
// size seen so that reaching the end needs no growth; null when the engine
// has no memory to give, and the read then tries memory of its own as
// before, failing as it did when that cannot be had either. The
// engine's block is memory the pool has in place or touches in on the
// cores, where a fresh buffer would be faulted in page by page on this
// thread as the read fills it; and once the load has copied it, it serves
// the engine's next packets (the sort's scratch, the close's).
std::unique_ptr<PacketBuffer> EngineReadRoom(std::uint64_t size) {
  if (size == 0 || size >= SIZE_MAX) return nullptr;
  const cds_api& api = engine::RequireApi();
  std::uint8_t* block = nullptr;
  const auto capacity = static_cast<std::size_t>(size) + 1;
  const cds_status status = api.new_packet(capacity, &block);
  if (status == CDS_NO_MEMORY) return nullptr;
  engine::Check(status);
  try {
    return std::make_unique<PacketBuffer>(block, capacity, api.release_packet);
  } catch (...) {
    api.release_packet(block);
    throw;
  }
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
  // is dropped then. Without such a packet (the program's first open), or
  // for a file too large for it, the engine gives a block of the file's
  // size, and the held packet stays as it was until the read is done.
  std::uint8_t* room = packet_ != nullptr ? packet_->EngineBytes() : nullptr;
  std::size_t capacity = room != nullptr ? packet_->size() : 0;
  std::unique_ptr<PacketBuffer> fresh;
  if (file.Size() > capacity && !file.FirstBytes(CDS_SIZE_CHECK_PREFIX).empty()) {
    fresh = EngineReadRoom(file.Size());
    if (fresh != nullptr) {
      room = fresh->EngineBytes();
      capacity = fresh->size();
    }
  }
  core::FileBuffer buffer;
  std::size_t size = 0;
  core::OpenedFile::ReadPlace place = core::OpenedFile::ReadPlace::kBuffer;
  try {
    place = file.ReadAll(room, capacity, buffer, size);
  } catch (...) {
    if (fresh == nullptr && room != nullptr && file.Size() <= capacity) packet_.reset();
    throw;
  }
  // An empty file wrote nothing, and leaves the held packet as it was.
  if (size == 0) {
    content_ = Content::kEmpty;
    return;
  }
  if (place == core::OpenedFile::ReadPlace::kBuffer) {
    packet_ = std::make_unique<PacketBuffer>(std::move(buffer));
  } else {
    if (fresh != nullptr) packet_ = std::move(fresh);
    packet_->TakeOverBytes(size);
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
