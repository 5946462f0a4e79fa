#include "PacketSizeCheck.h"

#include "EngineTable.h"
#include "core/FilePrefix.h"

namespace data {

void CheckDeclaredSize(const core::String& path) {
  core::Bytes prefix;
  std::uint64_t size = 0;
  if (!core::ReadFilePrefix(path, CDS_SIZE_CHECK_PREFIX, prefix, size) || size == 0) return;
  const cds_api& api = engine::RequireApi();
  const cds_status status = api.check_size(prefix.data(), prefix.size(), size);
  if (status != CDS_OK) engine::ThrowEngineError(status);
}

}  // namespace data
