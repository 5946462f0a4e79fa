/*
 * Lets the engine read a packet file piece by piece, either to describe its fields, parameters and
 * counts or to check it. Both entry points wrap the opened file in a PieceReader, which the engine
 * calls back for bytes, and pass the resulting status to Finish. Finish decides between a result,
 * an exception and false for a packet that cannot be read this way. Only describing receives
 * engine data, which is converted into the caller's description and then released.
 */
#include "data/PacketProbe.h"

#include <exception>

#include "EngineData.h"
#include "EngineTable.h"
#include "core/FilePieces.h"

namespace data {
namespace {

// The engine's reader over the file. A failed read is kept and thrown once
// the engine has given up, so that no exception crosses the C interface.
struct PieceReader {
  core::FilePieces& file;
  // May be null, or point to an empty callback; Read tests for both.
  const PacketProgress* progress = nullptr;
  std::exception_ptr failure;

  // Called by the engine with the PieceReader as `context`; returns 0 on success and 1 to make it
  // stop.
  static int Read(void* context, void* buffer, std::size_t size, std::size_t* got) {
    auto* reader = static_cast<PieceReader*>(context);
    try {
      *got = reader->file.Read(buffer, size);
      // Inside the try, so a progress callback that throws also stops the engine, and its
      // exception reaches the caller through Finish.
      if (reader->progress && *reader->progress) {
        (*reader->progress)(reader->file.Done(), reader->file.Size());
      }
      return 0;
    } catch (...) {
      reader->failure = std::current_exception();
      return 1;
    }
  }
};

// False for a packet the engine reads only whole (the XML form).
bool Finish(cds_status status, const PieceReader& reader) {
  // Comes before the status, so the caller sees the original exception and not the engine's report
  // of a failed read.
  if (reader.failure) std::rethrow_exception(reader.failure);
  if (status == CDS_UNSUPPORTED) return false;
  engine::Check(status);
  return true;
}

// A value of any other kind leaves the result as default-constructed.
TClientDataSet::ParamValue ToParamValue(const cds_value& value) {
  TClientDataSet::ParamValue out;
  if (value.kind == CDS_VK_INT) {
    out.kind = TClientDataSet::ParamValue::kInteger;
    out.integer = value.u.i;
  } else if (value.kind == CDS_VK_DOUBLE) {
    out.kind = TClientDataSet::ParamValue::kFloat;
    out.real = value.u.d;
  } else if (value.kind == CDS_VK_BYTES) {
    out.kind = TClientDataSet::ParamValue::kText;
    out.text = core::String(static_cast<const char*>(value.u.bytes.data), value.u.bytes.size);
  }
  return out;
}

TFieldDef FieldDefOf(const cds_field_info& info) {
  TFieldDef def;
  def.Name = core::String(info.name, info.name_size);
  const int type = static_cast<int>(info.type);
  // The range is tested before the cast, so an engine type outside it becomes ftUnknown and not an
  // enum value without a name.
  def.DataType = type < CDS_FT_STRING || type > CDS_FT_BLOB ? TFieldType::ftUnknown
                                                            : static_cast<TFieldType>(type);
  def.Size = static_cast<int>(info.size);
  def.Precision = static_cast<int>(info.precision);
  def.Required = (info.flags & CDS_FIELD_REQUIRED) != 0;
  def.ReadOnly = (info.flags & CDS_FIELD_READONLY) != 0;
  def.Hidden = (info.flags & CDS_FIELD_HIDDEN) != 0;
  return def;
}

// Appends to `out` without clearing it, so the caller must pass an empty description. Any failing
// engine call throws and leaves it partly filled.
void Describe(const cds_api& api, const cds_data* data, PacketDescription& out) {
  std::size_t fields = 0;
  engine::Check(api.field_count(data, &fields));
  auto named = [](const char* name, std::size_t size, const cds_value& value) {
    return NamedParam(core::String(name, size), ToParamValue(value));
  };
  for (std::size_t f = 0; f < fields; ++f) {
    cds_field_info info{};
    engine::Check(api.field_info(data, f, &info));
    DescribedField field{FieldDefOf(info), {}};
    std::size_t props = 0;
    engine::Check(api.field_prop_count(data, f, &props));
    for (std::size_t i = 0; i < props; ++i) {
      const char* name = nullptr;
      std::size_t size = 0;
      cds_value value{};
      engine::Check(api.field_prop_at(data, f, i, &name, &size, &value));
      field.properties.push_back(named(name, size, value));
    }
    out.fields.push_back(std::move(field));
  }
  std::size_t params = 0;
  engine::Check(api.param_count(data, &params));
  for (std::size_t i = 0; i < params; ++i) {
    const char* name = nullptr;
    std::size_t size = 0;
    cds_value value{};
    engine::Check(api.param_at(data, i, &name, &size, &value));
    out.params.push_back(named(name, size, value));
  }
}

}  // namespace

bool DescribePacketFile(const core::String& path, PacketDescription& out) {
  const cds_api& api = engine::RequireApi();
  core::FilePieces file(path);
  PieceReader reader{file, nullptr, nullptr};
  cds_data* data = nullptr;
  cds_packet_summary summary{};
  if (!Finish(api.probe_packet(PieceReader::Read, &reader, file.Size(), &data, &summary), reader)) {
    return false;
  }
  // Releases the engine data on every way out, including an exception from Describe.
  const std::unique_ptr<cds_data, void (*)(cds_data*)> owned(data, api.release_data);
  // Cleared only now, so `out` keeps its former content when the probe throws or returns false.
  out = PacketDescription{};
  out.size = summary.size;
  out.records = summary.records;
  out.changes = summary.changes;
  Describe(api, data, out);
  return true;
}

bool CheckPacketFile(const core::String& path, const PacketProgress& progress) {
  const cds_api& api = engine::RequireApi();
  core::FilePieces file(path);
  PieceReader reader{file, &progress, nullptr};
  cds_packet_summary summary{};
  // The summary is required by the call but not used; only the status counts.
  return Finish(api.check_packet(PieceReader::Read, &reader, file.Size(), &summary), reader);
}

}  // namespace data
