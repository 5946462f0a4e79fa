#include "StreamedFileSave.h"

#include <exception>
#include <optional>

#include "core/Files.h"

namespace data {
namespace {

struct Destination {
  const core::String& fileName;
  const core::OpenedFile* held;
  std::optional<core::ReplacingFile> file;
  std::exception_ptr error;  // what stopped the writing, thrown once the engine returns
};

// Called by the engine on this thread only; nothing may unwind through it.
int WritePiece(void* context, const void* bytes, std::size_t size) {
  auto& to = *static_cast<Destination*>(context);
  try {
    if (!to.file) to.file.emplace(to.fileName, to.held);
    to.file->Write(static_cast<const std::uint8_t*>(bytes), size);
    return 0;
  } catch (...) {
    to.error = std::current_exception();
    return 1;
  }
}

}  // namespace

std::unique_ptr<PacketBuffer> SaveFileKeepingPacket(const EngineData& data, cds_packet_form form,
                                                    const core::String& fileName,
                                                    const core::OpenedFile* held) {
  Destination to{fileName, held, std::nullopt, nullptr};
  std::unique_ptr<PacketBuffer> kept = data.SaveStreamed(form, WritePiece, &to, &to.error);
  if (!to.file) to.file.emplace(fileName, held);
  to.file->Commit();
  return kept;
}

}  // namespace data
