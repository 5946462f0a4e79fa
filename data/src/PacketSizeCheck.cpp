#include "PacketSizeCheck.h"

#include "EngineTable.h"

namespace data {

void CheckDeclaredSize(core::OpenedFile& file) {
  // Read even when the size seen is 0: some files tell no size but have
  // bytes (those the system makes up as they are read), and their first
  // bytes must pass before the whole is read.
  const core::Bytes& prefix = file.FirstBytes(CDS_SIZE_CHECK_PREFIX);
  if (prefix.empty()) return;
  const cds_api& api = engine::RequireApi();
  const cds_status status = api.check_size(prefix.data(), prefix.size(), file.Size());
  if (status != CDS_OK) engine::ThrowEngineError(status);
}

}  // namespace data
