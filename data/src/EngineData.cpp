/*
 * Wraps one engine data object and turns its C function table into methods that throw on failure.
 * Load and Create obtain the object and the destructor gives it back; the methods between pass its
 * handle to the table and put the returned status through engine::Check, so a normal return means
 * the engine accepted the call. Values cross in both directions through the converters at the top:
 * going in, they only point at the caller's bytes for the length of the call; coming out, they are
 * copied, except in Values, which hands out views. The order flag and the append array are the
 * only state kept here besides the table and the handle.
 */
#include "EngineData.h"

#include <algorithm>

#include "EngineTable.h"

namespace data {

namespace {

// Bytes are copied by their stated size, so zero bytes inside a value survive and the result
// outlives the engine's own storage. A kind not listed comes back as null.
FieldValue FromEngine(const cds_value& v) {
  switch (v.kind) {
    case CDS_VK_INT:
      return FieldValue::Integer(v.u.i);
    case CDS_VK_DOUBLE:
      return FieldValue::Float(v.u.d);
    case CDS_VK_BYTES:
      return FieldValue::Bytes(
          std::string(static_cast<const char*>(v.u.bytes.data), v.u.bytes.size));
    case CDS_VK_NULL:
      break;
  }
  return FieldValue::Null();
}

// The result points where `v` does.
cds_value ToEngine(const FieldView& v) {
  cds_value out{};
  switch (v.kind) {
    case FieldValue::kNull:
      out.kind = CDS_VK_NULL;
      break;
    case FieldValue::kInteger:
      out.kind = CDS_VK_INT;
      out.u.i = v.i;
      break;
    case FieldValue::kFloat:
      out.kind = CDS_VK_DOUBLE;
      out.u.d = v.d;
      break;
    case FieldValue::kBytes:
      out.kind = CDS_VK_BYTES;
      out.u.bytes.data = v.bytes.data();
      out.u.bytes.size = v.bytes.size();
      break;
  }
  return out;
}

// The result points into `v`, which must outlive its use.
cds_value ToEngine(const FieldValue& v) { return ToEngine(FieldView{v.kind, v.i, v.d, v.bytes}); }

// The byte entries still point into the strings of `values`, so that vector must stay alive and
// unchanged until the engine call has returned.
std::vector<cds_value> ToEngine(const std::vector<FieldValue>& values) {
  std::vector<cds_value> out;
  out.reserve(values.size());
  for (const FieldValue& v : values) out.push_back(ToEngine(v));
  return out;
}

}  // namespace

std::unique_ptr<EngineData> EngineData::Load(const PacketBuffer& packet) {
  const cds_api& api = engine::Api();
  // This check comes before the engine is asked for an object, because under the adopt-first rule
  // it also records the calling thread as the one that may create them.
  engine::CheckCreationThread();
  cds_data* data = nullptr;
  cds_status status = CDS_OK;
  engine::CheckCreateStatus(api.load(packet.data(), packet.size(), &data, &status));
  // Creation can succeed while the packet is refused, which shows as a null object.
  // ThrowEngineError needs a failing status, so an OK status beside a null object is replaced by
  // CDS_CORRUPTION.
  if (data == nullptr) engine::ThrowEngineError(status == CDS_OK ? CDS_CORRUPTION : status);
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<EngineData>(new EngineData(api, data));
}

std::unique_ptr<EngineData> EngineData::Create(const std::vector<cds_field_info>& fields) {
  const cds_api& api = engine::Api();
  engine::CheckCreationThread();
  cds_data* data = nullptr;
  cds_status status = CDS_OK;
  engine::CheckCreateStatus(api.create_data(fields.data(), fields.size(), &data, &status));
  // As in Load, a null object counts as a failure even when the status says OK; here the
  // substitute is CDS_INVALID_ARGUMENT.
  if (data == nullptr) engine::ThrowEngineError(status == CDS_OK ? CDS_INVALID_ARGUMENT : status);
  return std::unique_ptr<EngineData>(new EngineData(api, data));
}

// The release goes through the table of the loaded library, so this object must be destroyed
// before UnloadEngineLibrary closes it.
EngineData::~EngineData() { api_.release_data(data_); }

std::unique_ptr<PacketBuffer> EngineData::Save(cds_packet_form form) const {
  std::uint8_t* packet = nullptr;
  std::size_t size = 0;
  engine::Check(api_.save(data_, form, &packet, &size));
  // Until the PacketBuffer exists, nobody owns the engine's block. If making it throws, the block
  // is given back here before the exception goes on.
  try {
    return std::make_unique<PacketBuffer>(packet, size, api_.release_packet);
  } catch (...) {
    api_.release_packet(packet);
    throw;
  }
}

std::unique_ptr<PacketBuffer> EngineData::SaveStreamed(cds_packet_form form, cds_write_fn write,
                                                       void* context,
                                                       const std::exception_ptr* writeError) const {
  std::uint8_t* packet = nullptr;
  std::size_t size = 0;
  const cds_status status = api_.save_streamed(data_, form, write, context, &packet, &size);
  // A failed write also makes the engine call fail, so the stored exception is looked at first;
  // otherwise Check would throw the engine's text and the real cause would be lost. With an OK
  // status it is not looked at.
  if (status != CDS_OK && *writeError) std::rethrow_exception(*writeError);
  engine::Check(status);
  try {
    return std::make_unique<PacketBuffer>(packet, size, api_.release_packet);
  } catch (...) {
    api_.release_packet(packet);
    throw;
  }
}

std::size_t EngineData::FieldCount() const {
  std::size_t count = 0;
  engine::Check(api_.field_count(data_, &count));
  return count;
}

cds_field_info EngineData::FieldInfo(std::size_t field) const {
  cds_field_info info{};
  engine::Check(api_.field_info(data_, field, &info));
  return info;
}

std::vector<NamedValue> EngineData::Params() const {
  std::size_t count = 0;
  engine::Check(api_.param_count(data_, &count));
  std::vector<NamedValue> out;
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = nullptr;
    std::size_t nameSize = 0;
    cds_value value{};
    engine::Check(api_.param_at(data_, i, &name, &nameSize, &value));
    out.push_back({core::String(name, nameSize), FromEngine(value)});
  }
  return out;
}

void EngineData::SetParam(const core::String& name, const FieldValue& value) {
  const cds_value v = ToEngine(value);
  engine::Check(api_.set_param(data_, name.data(), name.size(), &v));
}

std::vector<NamedValue> EngineData::FieldProps(std::size_t field) const {
  std::size_t count = 0;
  engine::Check(api_.field_prop_count(data_, field, &count));
  std::vector<NamedValue> out;
  for (std::size_t i = 0; i < count; ++i) {
    const char* name = nullptr;
    std::size_t nameSize = 0;
    cds_value value{};
    engine::Check(api_.field_prop_at(data_, field, i, &name, &nameSize, &value));
    out.push_back({core::String(name, nameSize), FromEngine(value)});
  }
  return out;
}

void EngineData::SetFieldProp(std::size_t field, const core::String& name,
                              const FieldValue& value) {
  const cds_value v = ToEngine(value);
  engine::Check(api_.set_field_prop(data_, field, name.data(), name.size(), &v));
}

void EngineData::SetOrder(const std::vector<std::size_t>& fields) {
  engine::Check(api_.set_order(data_, fields.data(), fields.size()));
  // Set only after Check has passed, so a refused order leaves the flag describing the previous
  // one.
  ordered_ = !fields.empty();
}

std::size_t EngineData::RecordCount() const {
  std::size_t count = 0;
  engine::Check(api_.record_count(data_, &count));
  return count;
}

cds_record_id EngineData::RecordAt(std::size_t position) const {
  cds_record_id id = CDS_NO_RECORD;
  engine::Check(api_.record_at(data_, position, &id));
  return id;
}

std::size_t EngineData::PositionOf(cds_record_id id) const {
  std::size_t position = 0;
  engine::Check(api_.position_of(data_, id, &position));
  return position;
}

FieldValue EngineData::Value(cds_record_id id, std::size_t field) const {
  cds_value value{};
  engine::Check(api_.get_value(data_, id, field, &value));
  return FromEngine(value);
}

// `out` needs room for `count` entries. A failure in a later run throws with the earlier runs
// already written, and a count of zero makes no engine call.
void EngineData::Values(std::size_t field, std::size_t position, std::size_t count,
                        FieldView* out) const {
  // A run at a time, through a small array on the stack.
  constexpr std::size_t kRun = 512;
  cds_value values[kRun];
  for (std::size_t done = 0; done < count; done += kRun) {
    // The last run may be short: a count of 1200 is fetched as 512, 512 and 176, starting at
    // position + 0, + 512 and + 1024.
    const std::size_t n = std::min(kRun, count - done);
    engine::Check(api_.get_values(data_, field, position + done, n, values));
    for (std::size_t i = 0; i < n; ++i) {
      const cds_value& v = values[i];
      FieldView& view = out[done + i];
      switch (v.kind) {
        case CDS_VK_INT:
          view = {FieldValue::kInteger, v.u.i, 0, {}};
          break;
        case CDS_VK_DOUBLE:
          view = {FieldValue::kFloat, 0, v.u.d, {}};
          break;
        case CDS_VK_BYTES:
          // No copy is made: the view keeps the engine's pointer and size.
          view = {
              FieldValue::kBytes, 0, 0, {static_cast<const char*>(v.u.bytes.data), v.u.bytes.size}};
          break;
        case CDS_VK_NULL:
          view = {};
          break;
      }
    }
  }
}

cds_record_id EngineData::Insert(cds_record_id before, const std::vector<FieldValue>& values) {
  const std::vector<cds_value> v = ToEngine(values);
  cds_record_id id = CDS_NO_RECORD;
  engine::Check(api_.insert(data_, before, v.data(), v.size(), &id));
  return id;
}

void EngineData::AppendRecords(const std::vector<FieldView>& values, std::size_t fields,
                               std::size_t room, bool asBase) {
  // Besides skipping an empty append, this keeps the division below from dividing by zero.
  if (fields == 0 || values.empty()) return;
  // Resizing to the exact count reuses the memory of earlier calls and leaves no entries over from
  // a longer one. The number of values should be a multiple of `fields`: 12 values with 4 fields
  // make 3 records, and so would 13, the last value being left out.
  appending_.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) appending_[i] = ToEngine(values[i]);
  engine::Check(api_.append_records(data_, appending_.data(), fields, values.size() / fields, room,
                                    asBase ? CDS_APPEND_AS_BASE : 0u));
}

void EngineData::Modify(cds_record_id id, const std::vector<FieldValue>& values) {
  const std::vector<cds_value> v = ToEngine(values);
  engine::Check(api_.modify(data_, id, v.data(), v.size()));
}

void EngineData::Remove(cds_record_id id) { engine::Check(api_.remove(data_, id)); }

std::size_t EngineData::ChangeCount() const {
  std::size_t count = 0;
  engine::Check(api_.change_count(data_, &count));
  return count;
}

void EngineData::MergeChanges() { engine::Check(api_.merge_changes(data_)); }

cds_change EngineData::ChangeAt(std::size_t index) const {
  cds_change change{};
  engine::Check(api_.change_at(data_, index, &change));
  return change;
}

// The result is an owned copy, so it stays usable after CancelChanges or later edits.
FieldValue EngineData::LoggedValue(cds_record_id id, std::size_t field) const {
  cds_value value{};
  engine::Check(api_.get_logged_value(data_, id, field, &value));
  return FromEngine(value);
}

void EngineData::CancelChanges() { engine::Check(api_.cancel_changes(data_)); }

}  // namespace data
