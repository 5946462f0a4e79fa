#pragma once
// The loaded data of one dataset: columns over record slots, the default
// order, the ordering in force, the change log, parameters and properties.
//
// A record's id is its slot. Slots are only ever appended, so an id is never
// reused. A modification first copies the record into a new dead slot, its
// before-image; a deletion leaves the record's slot dead as its own image.
// The log names slots, so it stays valid across edits and serializes by
// mapping slots to rows.

#include <cstdint>
#include <memory>
#include <vector>

#include "column.h"
#include "pooled_vector.h"
#include "properties.h"
#include "status.h"

namespace engine {

inline constexpr uint32_t kNoSlot = UINT32_MAX;

struct LogEntry {
  uint8_t kind;     // format::LogKind
  uint32_t record;  // the record's slot; kNoSlot for a deletion
  uint32_t image;   // the before-image's slot; kNoSlot for an insertion
};

class Dataset {
 public:
  // Checks the descriptions (`corruption` picks the status kind for a bad
  // one) and makes empty data with those fields.
  static Status Create(std::vector<FieldDef> defs, bool corruption, std::unique_ptr<Dataset>* out);

  size_t field_count() const { return columns_.size(); }
  Column& column(size_t field) { return columns_[field]; }
  const Column& column(size_t field) const { return columns_[field]; }
  PropertyList& params() { return params_; }
  const PropertyList& params() const { return params_; }
  PropertyList& field_props(size_t field) { return field_props_[field]; }
  const PropertyList& field_props(size_t field) const { return field_props_[field]; }

  uint32_t slot_count() const { return slot_count_; }
  uint32_t live_count() const { return live_count_; }
  bool IsLive(uint64_t id) const { return id < slot_count_ && live_[id]; }

  // Default order: the slot at a position, and a position's slot.
  uint32_t DefaultAt(size_t position) const {
    return default_identity_ ? static_cast<uint32_t>(position) : default_[position];
  }
  size_t DefaultPosition(uint32_t slot) const;

  // While true, position p holds slot p, and every slot from live_count()
  // on is dead.
  bool default_is_identity() const { return default_identity_; }

  // The ordering in force (the default order when none).
  bool ordered() const { return !order_fields_.empty(); }
  uint32_t RecordAt(size_t position) const {
    return ordered() ? order_[position] : DefaultAt(position);
  }
  size_t PositionOf(uint32_t slot) const;
  // A field's values at `count` positions of the ordering in force from
  // `position` on, which the caller has checked lie below live_count().
  void GetValues(size_t field, size_t position, size_t count, cds_value* out) const;

  const std::vector<LogEntry>& log() const { return log_; }

  Status SetOrder(const size_t* fields, size_t count);
  Status Insert(uint64_t before, const cds_value* values, size_t count, uint64_t* id);
  // Inserts `records` records at the end of the default order, `count`
  // values each, row after row, checked and logged as Insert does them; a
  // refused record ends the call with its status, the ones before it kept.
  // `room`: the records expected in all; not `logged`: they join the base
  // data, which only data with an empty log takes (append_records).
  Status AppendRecords(const cds_value* values, size_t count, size_t records, size_t room,
                       bool logged);
  Status Modify(uint64_t id, const cds_value* values, size_t count);
  Status Remove(uint64_t id);
  void MergeChanges() { log_.clear(); }
  // Undoes the log, newest entry first, and empties it (cancel_changes).
  Status CancelChanges();
  // True for a slot the log may name: a record or a before-image.
  bool IsSlot(uint64_t id) const { return id < slot_count_; }

  // For the packet readers, after every column holds `rows` slots: the first
  // `live` rows are the records in default order, the rest before-images.
  void FinishLoad(uint32_t rows, uint32_t live, std::vector<LogEntry> log);

 private:
  Dataset() = default;

  Status CheckValues(const cds_value* values, size_t count) const;
  void AppendSlot(const cds_value* values);
  uint32_t AppendImageOf(uint32_t slot);
  // Inserts checked values, auto-increments filled, at the end of the
  // default order, logged or not; returns its slot.
  uint32_t AppendAtEnd(const cds_value* filled, bool logged);
  bool HasAutoIncrement() const;
  // Room for `room` slots in every table, and heap room by the bytes of
  // `records` rows of checked values; the log's too when `logged`.
  void MakeRoom(size_t room, const cds_value* values, size_t count, size_t records, bool logged);
  // The first of `records` rows of values (after the first, which the
  // caller checked) that an insert would refuse, its status in *refusal;
  // `records` when there is none.
  size_t FirstRefused(const cds_value* values, size_t count, size_t records, Status* refusal) const;
  // AppendAtEnd of each of `records` checked rows, unfilled, in an
  // unordered dataset: a column at a time, the tables then.
  void AppendColumnwise(const cds_value* values, size_t count, size_t records, bool logged);
  void MaterializeDefault();
  void CopyValues(uint32_t from, uint32_t to);
  bool OrderLess(uint32_t a, uint32_t b) const;
  void PlaceInOrder(uint32_t slot);
  Status AssignAutoIncrements(std::vector<cds_value>* values);

  std::vector<Column> columns_;
  PropertyList params_;
  std::vector<PropertyList> field_props_;

  uint32_t slot_count_ = 0;
  uint32_t live_count_ = 0;
  PooledVector<uint8_t> live_;  // per slot

  // While default_identity_, position p holds slot p and every slot from
  // live_count_ on is dead; default_ is then empty.
  bool default_identity_ = true;
  PooledVector<uint32_t> default_;
  mutable PooledVector<uint32_t> default_inverse_;  // empty when stale

  std::vector<size_t> order_fields_;
  PooledVector<uint32_t> order_;
  mutable PooledVector<uint32_t> order_inverse_;  // empty when stale

  std::vector<LogEntry> log_;
  size_t room_ = 0;  // the slots MakeRoom made room for
  // Per field: the next auto-increment number, found on first use.
  static constexpr int64_t kAutoIncUnknown = INT64_MIN;
  std::vector<int64_t> next_autoinc_;
};

}  // namespace engine
