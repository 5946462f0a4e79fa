#pragma once
// A close's save in one engine call: the file's bytes go to the crash-safe
// replace as the engine makes them, and the binary packet the dataset keeps
// for its next open is made beside them.

#include <memory>

#include "EngineData.h"
#include "PacketBuffer.h"
#include "core/OpenedFile.h"
#include "core/String.h"

namespace data {

// Replaces `fileName` with `data` in `form`, every step of the replace as
// core::ReplaceFile takes them (`held`: the caller's open of the file, as
// core::ReplacingFile takes it), and returns the kept binary packet. The new
// file is made only once the engine has its first bytes, so a refusal of
// the engine's comes before anything is touched. Throws what the replace
// or the engine throws; the file is then as it was.
std::unique_ptr<PacketBuffer> SaveFileKeepingPacket(const EngineData& data, cds_packet_form form,
                                                    const core::String& fileName,
                                                    const core::OpenedFile* held);

}  // namespace data
