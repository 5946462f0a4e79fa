#pragma once
// A dataset file judged without loading its records, so that memory stays
// small whatever the file's size: its description (fields, parameters,
// properties and counts), or a check of every byte. Both read the file under
// the shared lock, as an open does, and serve the binary form; for the XML
// form they return false having read only its first bytes, and the caller
// opens the dataset whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/String.h"
#include "data/TClientDataSet.h"
#include "data/TDefs.h"

namespace data {

using NamedParam = std::pair<core::String, TClientDataSet::ParamValue>;

struct DescribedField {
  TFieldDef def;
  std::vector<NamedParam> properties;
};

struct PacketDescription {
  std::uint64_t size = 0;  // bytes
  std::uint64_t records = 0;
  std::uint64_t changes = 0;  // logged changes, as ChangeCount gives
  std::vector<DescribedField> fields;
  std::vector<NamedParam> params;
};

// Throws EFOpenError "Cannot open file %s" when the file cannot be read, and
// EDBClient with the engine's text when the packet is damaged.
bool DescribePacketFile(const core::String& path, PacketDescription& out);

// Reads every byte and checks it as an open would. `progress` gets the
// bytes read and the file's size as the check goes. Throws as above.
using PacketProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
bool CheckPacketFile(const core::String& path, const PacketProgress& progress);

}  // namespace data
