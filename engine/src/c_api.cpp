// The C door: the function table over opaque handles. Every entry turns the
// engine's status (or a failed allocation) into a cds_status and keeps the
// text for last_error(); no exception crosses this line.
#include <cerrno>
#include <cstddef>
#include <new>
#include <string>

#include "block_pool.h"
#include "cdsengine.h"
#include "dataset.h"
#include "field_types.h"
#include "packet_io.h"
#include "packet_probe.h"
#include "status.h"
#include "streamed_save.h"
#include "usable_cores.h"

// Puts a C face on the engine: a table of plain functions takes opaque handles, and a handle owns
// one Dataset. Most entries run their work as a body inside Guard, which makes a cds_status of the
// result and, on failure, leaves the text in a string of the calling thread for LastError to read.
// Loading, creating and probing hand out a handle once their work has succeeded, and ReleaseData
// ends it. Packets leave as pool blocks taken out of a Buffer and come back through ReleasePacket.
// A caller begins with cds_get_api, which picks the table for the version it asks for.
struct cds_data {
  // Null just while a load, create or probe is at work. A handle reaches the caller after that
  // work has succeeded, so the entries test the handle itself but not this pointer.
  std::unique_ptr<engine::Dataset> dataset;
};

namespace engine {
namespace {

// In the static TLS block: the library is unloaded at the end of the
// program, and a dynamic TLS block of an unloaded library is left behind in
// the thread's table, where the leak checker's scan of the main thread
// faults on it.
thread_local std::string t_last_error __attribute__((tls_model("initial-exec")));

// Replaces the text of the calling thread's previous failure. Success does not clear it, so the
// text means something only straight after a call that failed.
cds_status Fail(const Status& status) {
  t_last_error = status.message();
  return status.code();
}

// Runs `body` (returning Status), mapping an allocation failure to
// CDS_NO_MEMORY.
template <typename Body>
cds_status Guard(Body body) {
  try {
    Status status = body();
    return status.ok() ? CDS_OK : Fail(status);
  } catch (const std::bad_alloc&) {
    // A length_error gets the same answer as a failed allocation: a vector or string throws it
    // when asked for more than it could ever hold, as CreateData's vector of definitions does for
    // an absurd field count.
    return Fail(Status::NoMemory());
  } catch (const std::length_error&) {
    return Fail(Status::NoMemory());
  }
}

Status NoData() { return Status::InvalidArgument("No data given"); }

// Entries call this before they work out the result, so a missing place is reported with a status
// and nothing is written through it.
Status NeedOut(const void* p) {
  return p == nullptr ? Status::InvalidArgument("No place given for the result") : Status::OK();
}

// Must come before a column or property list is picked by index. With 3 fields, indexes 0 to 2
// pass and 3 gives "Field index 3 out of range (3 fields)". The index is shown as the caller gave
// it, from 0, while the messages in CreateData and SetFieldProp number fields from 1.
Status CheckField(const Dataset& d, size_t field) {
  if (field >= d.field_count()) {
    return Status::InvalidArgument("Field index " + std::to_string(field) + " out of range (" +
                                   std::to_string(d.field_count()) + " fields)");
  }
  return Status::OK();
}

Status CheckValue(const cds_value* value) {
  if (value == nullptr) return Status::InvalidArgument("No value given");
  // The kind comes from a C caller and may hold a number outside the enum, so it is compared as a
  // plain number. The test relies on CDS_VK_BYTES being the highest kind; a kind added above it
  // would be refused here.
  if (RawEnum(value->kind) > CDS_VK_BYTES) {
    return Status::InvalidArgument("Unknown value kind " + std::to_string(RawEnum(value->kind)));
  }
  // A null pointer is accepted with size 0, as an empty byte value.
  if (value->kind == CDS_VK_BYTES && value->u.bytes.size != 0 && value->u.bytes.data == nullptr) {
    return Status::InvalidArgument("A byte value has no bytes");
  }
  return Status::OK();
}

// A parameter's or property's name and value, held to the limits that the
// readers enforce, so that whatever is set can be saved and loaded again.
Status CheckProperty(const std::string& where, const char* name, size_t size,
                     const cds_value* value) {
  // A null name of size 0 passes this line and is left to CheckNameSize to judge.
  if (name == nullptr && size != 0) return Status::InvalidArgument(where + " has no name");
  CDS_RETURN_IF_ERROR(CheckNameSize(size, where, false));
  // Must stay ahead of the length test below, which reads through the pointer: CheckValue is what
  // turns away a null value.
  CDS_RETURN_IF_ERROR(CheckValue(value));
  // The packet gives a property's value length in 32 bits.
  if (value->kind == CDS_VK_BYTES && value->u.bytes.size > UINT32_MAX) {
    return Status::InvalidArgument(where + " has a value of " +
                                   std::to_string(value->u.bytes.size) + " bytes (at most " +
                                   std::to_string(UINT32_MAX) + ")");
  }
  return Status::OK();
}

// The pointer leads into the thread's own string, so the next failing call on the same thread may
// change or move the text; a caller that needs it longer copies it. Before any failure it is the
// empty string.
const char* LastError() { return t_last_error.c_str(); }

// Reports on two levels. The return value tells whether a handle could be set up at all, and
// `*status` tells whether the packet was loaded into it. A bad packet therefore returns
// CDS_CREATE_OK with a failing `*status` and a null `*out`.
cds_create_status LoadPacket(const void* packet, size_t size, cds_data** out, cds_status* status) {
  // Without a place for the status there is nowhere to report through, so the answer is an errno
  // code; neither result is written and last_error keeps its old text.
  if (out == nullptr || status == nullptr) return CDS_CREATE_ERRNO(EINVAL);
  // Allocated outside Guard, where a bad_alloc would have nothing to catch it, hence the form of
  // new that returns null.
  cds_data* handle = new (std::nothrow) cds_data();
  if (handle == nullptr) return CDS_CREATE_ERRNO(ENOMEM);
  // Comes before the loading, so that the pool's measure has moved on by the time the new dataset
  // asks for its blocks.
  PoolNewDataset();
  cds_status result = Guard([&] {
    if (packet == nullptr && size != 0) return Status::InvalidArgument("No packet given");
    const auto* bytes = static_cast<const uint8_t*>(packet);
    cds_packet_form form;
    CDS_RETURN_IF_ERROR(DetectForm(bytes, size, &form));
    return form == CDS_FORM_BINARY ? LoadBinary(bytes, size, &handle->dataset, UsableCores())
                                   : LoadXml(bytes, size, &handle->dataset);
  });
  *status = result;
  // Deleting the handle also frees whatever dataset the failed load may have left in it, and the
  // caller gets null rather than a handle without data.
  if (result != CDS_OK) {
    delete handle;
    *out = nullptr;
  } else {
    *out = handle;
  }
  return CDS_CREATE_OK;
}

// Reports on the same two levels as LoadPacket: a refused field list is a failing `*status` under
// a return of CDS_CREATE_OK.
cds_create_status CreateData(const cds_field_info* fields, size_t count, cds_data** out,
                             cds_status* status) {
  if (out == nullptr || status == nullptr) return CDS_CREATE_ERRNO(EINVAL);
  cds_data* handle = new (std::nothrow) cds_data();
  if (handle == nullptr) return CDS_CREATE_ERRNO(ENOMEM);
  PoolNewDataset();
  cds_status result = Guard([&] {
    if (fields == nullptr && count != 0) return Status::InvalidArgument("No fields given");
    // The definitions are the engine's own copy, so the caller's array and names need to last no
    // longer than this call.
    std::vector<FieldDef> defs(count);
    for (size_t f = 0; f < count; ++f) {
      if (fields[f].name == nullptr && fields[f].name_size != 0) {
        return Status::InvalidArgument("field " + std::to_string(f + 1) + " has no name");
      }
      // An empty name may come with a null pointer, so it is left as the string's empty default
      // instead of being assigned.
      if (fields[f].name_size != 0) defs[f].name.assign(fields[f].name, fields[f].name_size);
      // Passed on as a plain number without being judged here, since a C caller can put any number
      // in the enum.
      defs[f].raw_type = RawEnum(fields[f].type);
      defs[f].size = fields[f].size;
      defs[f].precision = fields[f].precision;
      defs[f].flags = fields[f].flags;
    }
    return Dataset::Create(std::move(defs), false, &handle->dataset);
  });
  *status = result;
  if (result != CDS_OK) {
    delete handle;
    *out = nullptr;
  } else {
    *out = handle;
  }
  return CDS_CREATE_OK;
}

// A null handle is fine, as delete ignores it. Names handed out by FieldInfo point into the
// dataset and end with it.
void ReleaseData(cds_data* data) { delete data; }

// The caller owns the packet and gives it back through ReleasePacket. On failure neither `*packet`
// nor `*size` is written.
cds_status Save(cds_data* data, cds_packet_form form, uint8_t** packet, size_t* size) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(packet));
    CDS_RETURN_IF_ERROR(NeedOut(size));
    if (RawEnum(form) > CDS_FORM_XML) {
      return Status::InvalidArgument("Unknown packet form " + std::to_string(RawEnum(form)));
    }
    // Owns the bytes until the save has succeeded; an early return or an exception gives the block
    // back to the pool. The size is read before Release, which sets it to 0.
    Buffer out;
    CDS_RETURN_IF_ERROR(form == CDS_FORM_BINARY ? SaveBinary(*data->dataset, &out)
                                                : SaveXml(*data->dataset, &out));
    *size = out.size();
    *packet = out.Release();
    return Status::OK();
  });
}

// Like Save, but with a writer to take bytes. What SaveStreamed leaves in the buffer goes to the
// caller as `*kept`, to be freed through ReleasePacket; if the buffer never took a block, that is
// null with size 0.
cds_status SaveStreamedApi(cds_data* data, cds_packet_form form, cds_write_fn write, void* context,
                           uint8_t** kept, size_t* kept_size) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    if (write == nullptr) return Status::InvalidArgument("No writer given");
    CDS_RETURN_IF_ERROR(NeedOut(kept));
    CDS_RETURN_IF_ERROR(NeedOut(kept_size));
    if (RawEnum(form) > CDS_FORM_XML) {
      return Status::InvalidArgument("Unknown packet form " + std::to_string(RawEnum(form)));
    }
    Buffer out;
    CDS_RETURN_IF_ERROR(SaveStreamed(*data->dataset, form, write, context, &out, UsableCores()));
    *kept_size = out.size();
    *kept = out.Release();
    return Status::OK();
  });
}

// Takes blocks from Save, SaveStreamedApi and NewPacket alike. All of them come from PoolAllocate,
// and the C caller passes no capacity, which is why the unsized form is used.
void ReleasePacket(uint8_t* packet) { PoolFreeUnsized(packet); }

// Gives the caller an uninitialised block to fill, for instance with a packet it is about to load.
// LoadPacket does not take the block over; the caller still frees it through ReleasePacket.
cds_status NewPacket(size_t size, uint8_t** out) {
  return Guard([&] {
    CDS_RETURN_IF_ERROR(NeedOut(out));
    *out = static_cast<uint8_t*>(PoolAllocate(size));
    return Status::OK();
  });
}

cds_status FieldCount(const cds_data* data, size_t* count) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(count));
    *count = data->dataset->field_count();
    return Status::OK();
  });
}

cds_status FieldInfo(const cds_data* data, size_t field, cds_field_info* out) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(out));
    CDS_RETURN_IF_ERROR(CheckField(*data->dataset, field));
    const FieldDef& def = data->dataset->column(field).def();
    // Points into the stored definition instead of copying it, so the caller must not free it or
    // use it after the data is released.
    out->name = def.name.data();
    out->name_size = def.name.size();
    out->type = def.type;
    out->size = def.size;
    out->precision = def.precision;
    out->flags = def.flags;
    return Status::OK();
  });
}

// Shared by ParamAt and FieldPropAt. It returns a Status, not a cds_status, because it runs inside
// their Guard. The name it gives points into the list, so it should be used before the list is
// changed.
Status PropAt(const PropertyList& list, size_t index, const char** name, size_t* name_size,
              cds_value* value) {
  CDS_RETURN_IF_ERROR(NeedOut(name));
  CDS_RETURN_IF_ERROR(NeedOut(name_size));
  CDS_RETURN_IF_ERROR(NeedOut(value));
  if (index >= list.size()) {
    return Status::NotFound("No property at index " + std::to_string(index) + " (" +
                            std::to_string(list.size()) + " present)");
  }
  const Property& p = list.at(index);
  *name = p.name.data();
  *name_size = p.name.size();
  *value = p.value.View();
  return Status::OK();
}

cds_status ParamCount(const cds_data* data, size_t* count) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(count));
    *count = data->dataset->params().size();
    return Status::OK();
  });
}

cds_status ParamAt(const cds_data* data, size_t index, const char** name, size_t* name_size,
                   cds_value* value) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    return PropAt(data->dataset->params(), index, name, name_size, value);
  });
}

cds_status SetParam(cds_data* data, const char* name, size_t name_size, const cds_value* value) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(CheckProperty("Parameter", name, name_size, value));
    // CheckProperty has already turned away a null value and a null name with a length, so the
    // view and the dereference both have something valid to work on.
    data->dataset->params().Set(std::string_view(name, name_size), OwnedValue::From(*value));
    return Status::OK();
  });
}

cds_status FieldPropCount(const cds_data* data, size_t field, size_t* count) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(count));
    CDS_RETURN_IF_ERROR(CheckField(*data->dataset, field));
    *count = data->dataset->field_props(field).size();
    return Status::OK();
  });
}

cds_status FieldPropAt(const cds_data* data, size_t field, size_t index, const char** name,
                       size_t* name_size, cds_value* value) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(CheckField(*data->dataset, field));
    return PropAt(data->dataset->field_props(field), index, name, name_size, value);
  });
}

cds_status SetFieldProp(cds_data* data, size_t field, const char* name, size_t name_size,
                        const cds_value* value) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(CheckField(*data->dataset, field));
    // Runs after CheckField, and names the field counting from 1: index 0 is reported as "Property
    // of field 1".
    CDS_RETURN_IF_ERROR(
        CheckProperty("Property of field " + std::to_string(field + 1), name, name_size, value));
    data->dataset->field_props(field).Set(std::string_view(name, name_size),
                                          OwnedValue::From(*value));
    return Status::OK();
  });
}

cds_status SetOrder(cds_data* data, const size_t* fields, size_t count) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    if (fields == nullptr && count != 0) return Status::InvalidArgument("No fields given");
    return data->dataset->SetOrder(fields, count);
  });
}

cds_status RecordCount(const cds_data* data, size_t* count) {
  // Success skips Guard, as reading a count needs no status text. Guard runs just to report the
  // missing argument, and a missing handle is named before a missing place.
  if (data == nullptr || count == nullptr)
    return Guard([&] { return data ? NeedOut(count) : NoData(); });
  *count = data->dataset->live_count();
  return CDS_OK;
}

cds_status RecordAt(const cds_data* data, size_t position, cds_record_id* id) {
  // The usual case is answered without Guard. When any of the three tests fails, the body below
  // asks again in order to find out which one it was.
  if (data != nullptr && id != nullptr && position < data->dataset->live_count()) {
    *id = data->dataset->RecordAt(position);
    return CDS_OK;
  }
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(id));
    // Reached only when the position is too high: with 5 records, position 5 gives "No record at
    // position 5 (5 records)".
    return Status::NotFound("No record at position " + std::to_string(position) + " (" +
                            std::to_string(data->dataset->live_count()) + " records)");
  });
}

cds_status PositionOf(const cds_data* data, cds_record_id id, size_t* position) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(position));
    // IsLive gets the id as the caller gave it, before the cast to 32 bits, so the cast is applied
    // only to an id already known to be live.
    if (!data->dataset->IsLive(id))
      return Status::NotFound("Record " + std::to_string(id) + " not found");
    *position = data->dataset->PositionOf(static_cast<uint32_t>(id));
    return Status::OK();
  });
}

cds_status GetValue(const cds_data* data, cds_record_id id, size_t field, cds_value* out) {
  // Takes the quick way for a valid read, as RecordAt does. The field is checked before the column
  // is fetched, and the id before it is cast to 32 bits.
  if (data != nullptr && out != nullptr && field < data->dataset->field_count() &&
      data->dataset->IsLive(id)) {
    *out = data->dataset->column(field).Get(static_cast<uint32_t>(id));
    return CDS_OK;
  }
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(out));
    CDS_RETURN_IF_ERROR(CheckField(*data->dataset, field));
    // Handle, place and field have passed by now, so the record not being live is the one reason
    // left.
    return Status::NotFound("Record " + std::to_string(id) + " not found");
  });
}

cds_status Insert(cds_data* data, cds_record_id before, const cds_value* values, size_t count,
                  cds_record_id* id) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(id));
    // All values are checked before the dataset is touched, so a bad kind in the last one leaves
    // no half-made record. A null `values` skips the loop and goes on to Dataset::Insert as it is.
    for (size_t i = 0; i < count && values; ++i) CDS_RETURN_IF_ERROR(CheckValue(&values[i]));
    return data->dataset->Insert(before, values, count, id);
  });
}

cds_status Modify(cds_data* data, cds_record_id id, const cds_value* values, size_t count) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    // As in Insert, a bad value is found before the record is changed at all.
    for (size_t i = 0; i < count && values; ++i) CDS_RETURN_IF_ERROR(CheckValue(&values[i]));
    return data->dataset->Modify(id, values, count);
  });
}

cds_status Remove(cds_data* data, cds_record_id id) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    return data->dataset->Remove(id);
  });
}

// `values` holds the records one after another, `value_count` values each, so value i of record r
// is at r * value_count + i.
cds_status AppendRecords(cds_data* data, const cds_value* values, size_t value_count,
                         size_t record_count, size_t room, uint32_t flags) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    // An unknown bit is refused rather than ignored, so a caller learns that what it asked for is
    // not supported.
    if ((flags & ~CDS_APPEND_AS_BASE) != 0)
      return Status::InvalidArgument("Unknown append flags " + std::to_string(flags));
    const bool logged = (flags & CDS_APPEND_AS_BASE) == 0;
    Dataset& dataset = *data->dataset;
    // Nothing to append is a success even with null `values`; `room` is not looked at in that
    // case.
    if (record_count == 0) return Status::OK();
    if (values == nullptr) return Status::InvalidArgument("No values given");
    // Keeps r * value_count from wrapping. With a 64-bit size_t and 4 values a record, the limit
    // is 2^62 - 1 records; 2^62 would make the product wrap to 0. The test for 0 avoids a division
    // by zero.
    if (value_count != 0 && record_count > SIZE_MAX / value_count)
      return Status::InvalidArgument("Too many values given");
    // The kinds of all values first: a bad kind is the caller's fault, and
    // a record checked here is then only judged against its fields.
    for (size_t r = 0; r < record_count; ++r) {
      const cds_value* row = values + r * value_count;
      for (size_t i = 0; i < value_count; ++i) {
        Status kind = CheckValue(&row[i]);
        // If record 3 has the first bad value, records 0 to 2 are appended and the caller gets the
        // error for record 3. Should that shorter append itself fail, its error is returned
        // instead.
        if (!kind.ok()) {
          // The records before it are appended, as insert would have.
          CDS_RETURN_IF_ERROR(dataset.AppendRecords(values, value_count, r, 0, logged));
          return kind;
        }
      }
    }
    return dataset.AppendRecords(values, value_count, record_count, room, logged);
  });
}

cds_status ChangeCount(const cds_data* data, size_t* count) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(count));
    *count = data->dataset->log().size();
    return Status::OK();
  });
}

cds_status MergeChanges(cds_data* data) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    data->dataset->MergeChanges();
    return Status::OK();
  });
}

cds_status Detect(const void* packet, size_t size, cds_packet_form* form) {
  return Guard([&] {
    CDS_RETURN_IF_ERROR(NeedOut(form));
    if (packet == nullptr && size != 0) return Status::InvalidArgument("No packet given");
    return DetectForm(static_cast<const uint8_t*>(packet), size, form);
  });
}

// Works from a packet's opening bytes and its full size, so a caller can ask before it has the
// whole packet in memory.
cds_status CheckSize(const void* prefix, size_t prefix_size, uint64_t packet_size) {
  return Guard([&] {
    if (prefix == nullptr && prefix_size != 0) return Status::InvalidArgument("No packet given");
    return CheckDeclaredSize(static_cast<const uint8_t*>(prefix), prefix_size, packet_size);
  });
}

// Filled by position, so the values must stay in the order of cds_packet_summary's members. The
// form is fixed as binary for both callers, ProbePacketApi and CheckPacketApi.
void Summarize(const PacketStream& in, const PacketOutline& o, cds_packet_summary* summary) {
  *summary = {CDS_FORM_BINARY, o.version, in.size(), o.live, o.rows, o.log_count};
}

cds_status ProbePacketApi(cds_read_fn read, void* context, uint64_t size, cds_data** out,
                          cds_packet_summary* summary) {
  return Guard([&] {
    if (read == nullptr) return Status::InvalidArgument("No reader given");
    CDS_RETURN_IF_ERROR(NeedOut(out));
    CDS_RETURN_IF_ERROR(NeedOut(summary));
    PacketStream in(read, context, size);
    PacketOutline outline;
    // Held by a unique_ptr so that a failing probe frees it on the way out; the caller gets it by
    // release() as the last step, after the summary is written. It is an ordinary handle, ended by
    // ReleaseData.
    auto handle = std::make_unique<cds_data>();
    CDS_RETURN_IF_ERROR(ProbePacket(in, &outline, &handle->dataset));
    Summarize(in, outline, summary);
    *out = handle.release();
    return Status::OK();
  });
}

cds_status CheckPacketApi(cds_read_fn read, void* context, uint64_t size,
                          cds_packet_summary* summary) {
  return Guard([&] {
    if (read == nullptr) return Status::InvalidArgument("No reader given");
    CDS_RETURN_IF_ERROR(NeedOut(summary));
    PacketStream in(read, context, size);
    PacketOutline outline;
    // Needed only for the length of this call: ProbePacket fills it, CheckPacketRest checks
    // against it, and it is freed on return. No handle goes to the caller.
    std::unique_ptr<Dataset> description;
    CDS_RETURN_IF_ERROR(ProbePacket(in, &outline, &description));
    // Depends on the outline and description from ProbePacket, so it has to come second. The
    // summary is written only after both have passed.
    CDS_RETURN_IF_ERROR(CheckPacketRest(in, outline, *description));
    Summarize(in, outline, summary);
    return Status::OK();
  });
}

cds_status ChangeAt(const cds_data* data, size_t index, cds_change* out) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(out));
    const std::vector<LogEntry>& log = data->dataset->log();
    if (index >= log.size()) {
      return Status::NotFound("No logged change at index " + std::to_string(index) + " (" +
                              std::to_string(log.size()) + " changes)");
    }
    const LogEntry& entry = log[index];
    // Log entries hold 32-bit slots, with kNoSlot where there is none. That mark has to be
    // translated, since merely widened it would look to the caller like the id of a record.
    auto id = [](uint32_t slot) { return slot == kNoSlot ? CDS_NO_RECORD : cds_record_id{slot}; };
    *out = {static_cast<cds_change_kind>(entry.kind), id(entry.record), id(entry.image)};
    return Status::OK();
  });
}

cds_status GetLoggedValue(const cds_data* data, cds_record_id id, size_t field, cds_value* out) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    CDS_RETURN_IF_ERROR(NeedOut(out));
    CDS_RETURN_IF_ERROR(CheckField(*data->dataset, field));
    // Asks IsSlot where GetValue asks IsLive, so that the ids ChangeAt gives out can be read even
    // when the record is no longer live.
    if (!data->dataset->IsSlot(id))
      return Status::NotFound("Record " + std::to_string(id) + " not found");
    *out = data->dataset->column(field).Get(static_cast<uint32_t>(id));
    return Status::OK();
  });
}

cds_status GetValues(const cds_data* data, size_t field, size_t position, size_t count,
                     cds_value* out) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    // An empty range needs no place for its values, so null is accepted with a count of 0.
    if (count != 0) CDS_RETURN_IF_ERROR(NeedOut(out));
    const Dataset& d = *data->dataset;
    CDS_RETURN_IF_ERROR(CheckField(d, field));
    // The position is tested first so that the subtraction cannot wrap below zero. With 10
    // records, position 8 allows a count of 2 but not 3, and position 10 allows only 0.
    if (position > d.live_count() || count > d.live_count() - position) {
      return Status::NotFound("No " + std::to_string(count) + " records from position " +
                              std::to_string(position) + " (" + std::to_string(d.live_count()) +
                              " records)");
    }
    d.GetValues(field, position, count, out);
    return Status::OK();
  });
}

cds_status CancelChanges(cds_data* data) {
  return Guard([&] {
    if (data == nullptr) return NoData();
    return data->dataset->CancelChanges();
  });
}

// Filled by position, so the order must match cds_api's members exactly. New entries belong at the
// end: callers hold these offsets, and the earlier tables are cut from the front part of this one.
constexpr cds_api kApi = {
    CDS_API_VERSION, sizeof(cds_api), LastError,   LoadPacket,
    CreateData,      ReleaseData,     Save,        ReleasePacket,
    FieldCount,      FieldInfo,       ParamCount,  ParamAt,
    SetParam,        FieldPropCount,  FieldPropAt, SetFieldProp,
    SetOrder,        RecordCount,     RecordAt,    PositionOf,
    GetValue,        Insert,          Modify,      Remove,
    ChangeCount,     MergeChanges,    Detect,      CheckSize,
    ProbePacketApi,  CheckPacketApi,  ChangeAt,    GetLoggedValue,
    CancelChanges,   SaveStreamedApi, GetValues,   AppendRecords,
    NewPacket,
};

// An earlier version's table: the same entries up to `end`, and its size.
constexpr cds_api MakeEarlier(uint32_t version, size_t end) {
  // Copies the whole table and then changes its version and size. The pointers past `end` are
  // still there, but `size` tells the caller that they are not part of its version.
  cds_api table = kApi;
  table.version = version;
  table.size = static_cast<uint32_t>(end);
  return table;
}
// The offset of the first entry a version lacks is the size of all that it has. Version 1 thus
// stops before probe_packet, version 2 before change_at and version 3 before get_values.
constexpr cds_api kApiVersion1 = MakeEarlier(1, offsetof(cds_api, probe_packet));
constexpr cds_api kApiVersion2 = MakeEarlier(2, offsetof(cds_api, change_at));
constexpr cds_api kApiVersion3 = MakeEarlier(3, offsetof(cds_api, get_values));

}  // namespace
}  // namespace engine

// Returns null for a version it does not know, which a caller must test for before using the
// table. The tables are constants, so the pointer holds as long as the library is loaded and is
// not to be freed.
extern "C" CDS_EXPORT const cds_api* cds_get_api(uint32_t version) {
  if (version == 1) return &engine::kApiVersion1;
  if (version == 2) return &engine::kApiVersion2;
  if (version == 3) return &engine::kApiVersion3;
  return version == CDS_API_VERSION ? &engine::kApi : nullptr;
}
