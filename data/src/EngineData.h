#pragma once
// EngineData: one engine data object (cds_data) owned by a dataset, with
// every call checked: a failing status becomes EDBClient with the engine's
// text. Values are copied out, so nothing points into the engine's memory.

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PacketBuffer.h"
#include "cdsengine.h"
#include "core/Files.h"
#include "core/String.h"
#include "data/FieldValue.h"
#include "data/FieldView.h"

namespace data {

struct NamedValue {
  core::String name;
  FieldValue value;
};

class EngineData {
 public:
  // Both REQUIRE a loaded library (engine::RequireApi) and check the
  // creation thread. Load throws EDBClient when the engine refuses the
  // packet, EOleSysError when the object cannot be created.
  static std::unique_ptr<EngineData> Load(const PacketBuffer& packet);
  static std::unique_ptr<EngineData> Create(const std::vector<cds_field_info>& fields);
  ~EngineData();
  EngineData(const EngineData&) = delete;
  EngineData& operator=(const EngineData&) = delete;

  std::unique_ptr<PacketBuffer> Save(cds_packet_form form) const;
  // Hands the packet in `form` to `write` as it is made, and returns the
  // binary packet made beside it. A write that fails leaves its exception
  // in `*writeError`, which is thrown instead of the engine's text.
  std::unique_ptr<PacketBuffer> SaveStreamed(cds_packet_form form, cds_write_fn write,
                                             void* context,
                                             const std::exception_ptr* writeError) const;

  std::size_t FieldCount() const;
  cds_field_info FieldInfo(std::size_t field) const;

  std::vector<NamedValue> Params() const;
  void SetParam(const core::String& name, const FieldValue& value);
  std::vector<NamedValue> FieldProps(std::size_t field) const;
  void SetFieldProp(std::size_t field, const core::String& name, const FieldValue& value);

  // An empty list returns to the default order.
  void SetOrder(const std::vector<std::size_t>& fields);
  bool Ordered() const { return ordered_; }

  std::size_t RecordCount() const;
  cds_record_id RecordAt(std::size_t position) const;
  std::size_t PositionOf(cds_record_id id) const;
  FieldValue Value(cds_record_id id, std::size_t field) const;
  // A field's values at `count` positions from `position` on, pointing
  // into the engine's data (FieldView's lifetime).
  void Values(std::size_t field, std::size_t position, std::size_t count, FieldView* out) const;

  cds_record_id Insert(cds_record_id before, const std::vector<FieldValue>& values);
  // Appends values.size() / FieldCount() records at the end of the default
  // order (append_records): on a refusal the records before it stay.
  // `room`: the records expected in all, an estimate (0: none); `asBase`:
  // unlogged, joining the base data (only while the log is empty).
  void AppendRecords(const std::vector<FieldView>& values, std::size_t fields, std::size_t room,
                     bool asBase);
  void Modify(cds_record_id id, const std::vector<FieldValue>& values);
  void Remove(cds_record_id id);
  std::size_t ChangeCount() const;
  void MergeChanges();
  // The change log: an entry, a value of a record or before-image it names,
  // and the undoing of all of it.
  cds_change ChangeAt(std::size_t index) const;
  FieldValue LoggedValue(cds_record_id id, std::size_t field) const;
  void CancelChanges();

 private:
  EngineData(const cds_api& api, cds_data* data) : api_(api), data_(data) {}

  const cds_api& api_;
  cds_data* data_;
  bool ordered_ = false;
  std::vector<cds_value> appending_;  // AppendRecords' values, kept for the next call
};

}  // namespace data
