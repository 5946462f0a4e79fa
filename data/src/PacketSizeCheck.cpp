/*
 * Gives the engine the file's first bytes and its full size, and throws on any status other than
 * CDS_OK.
 */
#include "PacketSizeCheck.h"

#include "EngineTable.h"

namespace data {

void CheckDeclaredSize(core::OpenedFile& file) {
  if (file.Size() == 0) return;
  const core::Bytes& prefix = file.FirstBytes(CDS_SIZE_CHECK_PREFIX);
  const cds_api& api = engine::RequireApi();
  const cds_status status = api.check_size(prefix.data(), prefix.size(), file.Size());
  if (status != CDS_OK) engine::ThrowEngineError(status);
}

}  // namespace data
