/*
 * Keeps records as one Column per field and applies inserts, changes and removals, logging them so
 * that CancelChanges can undo them. A record is known by its slot number, which stays the same for
 * good; live_ tells which slots are records now. The default order is implied, position n being
 * slot n, until an edit breaks that and default_ spells it out; order_ is a second order, sorted
 * by key fields. The inverse tables are built on demand, and an empty one means not built.
 */
#include "dataset.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "ordering.h"
#include "packet_format.h"
#include "usable_cores.h"

namespace engine {
namespace {

Status RecordNotFound(uint64_t id) {
  return Status::NotFound("Record " + std::to_string(id) + " not found");
}

}  // namespace

// Refuses an empty list, too many fields, a bad definition or two names that fold to the same
// string. corruption picks the kind of error, so a damaged packet and a wrong argument are told
// apart. *out is set only on success.
Status Dataset::Create(std::vector<FieldDef> defs, bool corruption, std::unique_ptr<Dataset>* out) {
  auto fail = [&](const std::string& text) {
    return corruption ? Status::Corruption(text) : Status::InvalidArgument(text);
  };
  if (defs.empty()) return fail("a dataset needs at least one field");
  if (defs.size() > format::kMaxFields) {
    return fail(std::to_string(defs.size()) + " fields (at most " +
                std::to_string(format::kMaxFields) + ")");
  }
  std::unordered_set<std::string> names;
  for (size_t f = 0; f < defs.size(); ++f) {
    const std::string where = "field " + std::to_string(f + 1);
    CDS_RETURN_IF_ERROR(CheckFieldDef(defs[f], where, corruption));
    if (!names.insert(FoldedName(defs[f].name)).second) {
      return fail(where + " repeats the name '" + defs[f].name + "'");
    }
  }
  std::unique_ptr<Dataset> data(new Dataset());
  data->columns_.reserve(defs.size());
  for (FieldDef& def : defs) data->columns_.emplace_back(std::move(def));
  data->field_props_.resize(data->columns_.size());
  data->next_autoinc_.assign(data->columns_.size(), kAutoIncUnknown);
  *out = std::move(data);
  return Status::OK();
}

// Expects the columns to hold rows slots already, the records first and after them slots that are
// not live, such as images the log names. With rows 5 and live 3, live_ becomes 1 1 1 0 0 and
// positions 0 to 2 are slots 0 to 2.
void Dataset::FinishLoad(uint32_t rows, uint32_t live, std::vector<LogEntry> log) {
  slot_count_ = rows;
  live_count_ = live;
  live_.assign(rows, 0);
  std::fill(live_.begin(), live_.begin() + live, uint8_t{1});
  default_identity_ = true;
  default_.clear();
  log_ = std::move(log);
}

// Inverts default_ once and keeps the result for later lookups. An edit of default_ must clear or
// extend the inverse, or stale positions would come back. A slot missing from default_ gives
// kNoSlot, but under the implied order a slot gives its own number.
size_t Dataset::DefaultPosition(uint32_t slot) const {
  if (default_identity_) return slot;
  if (default_inverse_.empty()) {
    default_inverse_.assign(slot_count_, kNoSlot);
    for (size_t p = 0; p < default_.size(); ++p)
      default_inverse_[default_[p]] = static_cast<uint32_t>(p);
  }
  return default_inverse_[slot];
}

void Dataset::GetValues(size_t field, size_t position, size_t count, cds_value* out) const {
  const Column& column = columns_[field];
  if (ordered()) return column.GetMany(order_.data() + position, count, out);
  if (!default_identity_) return column.GetMany(default_.data() + position, count, out);
  // Position p holds slot p: the slots are made a run at a time.
  constexpr size_t kRun = 256;
  uint32_t slots[kRun];
  for (size_t done = 0; done < count; done += kRun) {
    // A count of 600 goes in runs of 256, 256 and 88, so the slot numbers fit in the small array.
    const size_t n = std::min(kRun, count - done);
    for (size_t i = 0; i < n; ++i) slots[i] = static_cast<uint32_t>(position + done + i);
    column.GetMany(slots, n, out + done);
  }
}

size_t Dataset::PositionOf(uint32_t slot) const {
  if (!ordered()) return DefaultPosition(slot);
  if (order_inverse_.empty()) {
    order_inverse_.assign(slot_count_, kNoSlot);
    for (size_t p = 0; p < order_.size(); ++p) order_inverse_[order_[p]] = static_cast<uint32_t>(p);
  }
  return order_inverse_[slot];
}

Status Dataset::SetOrder(const size_t* fields, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (fields[i] >= columns_.size()) {
      return Status::InvalidArgument("Field index " + std::to_string(fields[i]) + " out of range");
    }
  }
  order_inverse_.clear();
  if (count == 0) {
    order_fields_.clear();
    order_.clear();
    order_.shrink_to_fit();
    return Status::OK();
  }
  PooledVector<uint32_t> slots(live_count_);
  if (default_identity_) {
    std::iota(slots.begin(), slots.end(), 0u);
  } else {
    std::copy(default_.begin(), default_.end(), slots.begin());
  }
  // Stable sorts from the last key to the first give the order on all keys,
  // ties keeping the default order.
  const unsigned threads = UsableCores();
  for (size_t i = count; i-- > 0;) StableSortByColumn(columns_[fields[i]], &slots, threads);
  order_fields_.assign(fields, fields + count);
  order_ = std::move(slots);
  return Status::OK();
}

Status Dataset::CheckValues(const cds_value* values, size_t count) const {
  if (count != columns_.size()) {
    return Status::InvalidArgument("Expected " + std::to_string(columns_.size()) + " values, got " +
                                   std::to_string(count));
  }
  if (values == nullptr) return Status::InvalidArgument("No values given");
  for (size_t f = 0; f < count; ++f) CDS_RETURN_IF_ERROR(columns_[f].Check(values[f]));
  // Modify needs a free slot too, for its image, so the limit holds for changes as well as
  // inserts. It keeps slot numbers below kNoSlot, which marks no slot.
  if (slot_count_ >= kNoSlot - 1) return Status::Unsupported("Too many records");
  return Status::OK();
}

void Dataset::AppendSlot(const cds_value* values) {
  for (size_t f = 0; f < columns_.size(); ++f) columns_[f].Append(values[f]);
  live_.push_back(1);
  ++slot_count_;
}

// Copies the record's values to a new slot that is not live, for the log to point at. The inverse
// tables are indexed by slot, so those already built grow by one as well.
uint32_t Dataset::AppendImageOf(uint32_t slot) {
  for (Column& column : columns_) column.AppendCopyOf(slot);
  live_.push_back(0);
  if (!default_inverse_.empty()) default_inverse_.push_back(kNoSlot);
  if (!order_inverse_.empty()) order_inverse_.push_back(kNoSlot);
  return slot_count_++;
}

// Has to run before live_count_ changes or a record joins or leaves, because it writes out slots 0
// to live_count_ - 1 as the order.
void Dataset::MaterializeDefault() {
  if (!default_identity_) return;
  default_.resize(live_count_);
  std::iota(default_.begin(), default_.end(), 0u);
  default_identity_ = false;
  default_inverse_.clear();
}

bool Dataset::OrderLess(uint32_t a, uint32_t b) const {
  for (size_t field : order_fields_) {
    int c = CompareSlots(columns_[field], a, b);
    if (c != 0) return c < 0;
  }
  return DefaultPosition(a) < DefaultPosition(b);
}

// By now the slot must hold its new values, be in the default order and be out of order_: the
// search compares it with the others and on a tie asks for its default position. Positions after
// the new one shift, so the inverse is dropped.
void Dataset::PlaceInOrder(uint32_t slot) {
  auto at = std::upper_bound(order_.begin(), order_.end(), slot,
                             [&](uint32_t a, uint32_t b) { return OrderLess(a, b); });
  order_.insert(at, slot);
  order_inverse_.clear();
}

Status Dataset::AssignAutoIncrements(std::vector<cds_value>* values) {
  for (size_t f = 0; f < columns_.size(); ++f) {
    const Column& column = columns_[f];
    if (column.type() != CDS_FT_AUTOINC) continue;
    int64_t& next = next_autoinc_[f];
    if (next == kAutoIncUnknown) {
      next = 1;
      // Scans all slots, those of removed records and images too, so a number still stored in one
      // of them is not given again. Slots holding 3, 7 and null make next 8; with no numbers, or
      // only negative ones, it stays 1.
      for (uint32_t s = 0; s < slot_count_; ++s) {
        if (!column.IsNull(s)) next = std::max(next, column.Get(s).u.i + 1);
      }
    }
    cds_value& v = (*values)[f];
    if (v.kind == CDS_VK_NULL) {
      // The slot is a 32-bit integer: 2147483647 is the last number given, after which next is
      // 2147483648 and a null is refused.
      if (next > INT32_MAX)
        return Status::Constraint("Field '" + column.def().name +
                                  "' has no auto-increment value left");
      v.kind = CDS_VK_INT;
      v.u.i = next;
    }
    // Also covers numbers the caller chose: with next at 8, a given 20 moves it to 21 and a given
    // 5 leaves it.
    next = std::max(next, v.u.i + 1);
  }
  return Status::OK();
}

uint32_t Dataset::AppendAtEnd(const cds_value* filled, bool logged) {
  const uint32_t slot = slot_count_;
  // The implied order survives only when the new slot's number equals its position. With 5 slots
  // and 3 live records, the new slot 5 would stand at position 3, so the order is written out
  // first.
  if (!(default_identity_ && slot == live_count_)) {
    MaterializeDefault();
    default_.push_back(slot);
  }
  AppendSlot(filled);
  if (!default_inverse_.empty()) default_inverse_.push_back(live_count_);
  if (!order_inverse_.empty()) order_inverse_.push_back(kNoSlot);
  ++live_count_;
  if (logged) log_.push_back(LogEntry{format::kLogInsert, slot, kNoSlot});
  if (ordered()) PlaceInOrder(slot);
  return slot;
}

bool Dataset::HasAutoIncrement() const {
  return std::any_of(columns_.begin(), columns_.end(),
                     [](const Column& column) { return column.type() == CDS_FT_AUTOINC; });
}

Status Dataset::Insert(uint64_t before, const cds_value* values, size_t count, uint64_t* id) {
  CDS_RETURN_IF_ERROR(CheckValues(values, count));
  if (before != CDS_NO_RECORD && !IsLive(before)) return RecordNotFound(before);
  std::vector<cds_value> filled(values, values + count);
  CDS_RETURN_IF_ERROR(AssignAutoIncrements(&filled));
  if (before == CDS_NO_RECORD) {
    *id = AppendAtEnd(filled.data(), /*logged=*/true);
    return Status::OK();
  }
  const uint32_t slot = slot_count_;
  // Putting slot 4 before slot 2 in 0 1 2 3 gives 0 1 4 2 3. The records behind it all shift, so
  // the inverse is dropped rather than patched.
  const size_t position = DefaultPosition(static_cast<uint32_t>(before));
  MaterializeDefault();
  default_.insert(default_.begin() + static_cast<ptrdiff_t>(position), slot);
  default_inverse_.clear();
  AppendSlot(filled.data());
  if (!order_inverse_.empty()) order_inverse_.push_back(kNoSlot);
  ++live_count_;
  log_.push_back(LogEntry{format::kLogInsert, slot, kNoSlot});
  if (ordered()) PlaceInOrder(slot);
  *id = slot;
  return Status::OK();
}

// room is the total number of slots expected, not the number to add. room_ remembers the largest
// total acted on, so later batches with the same estimate return at once.
void Dataset::MakeRoom(size_t room, const cds_value* values, size_t count, size_t records,
                       bool logged) {
  room = std::min<size_t>(room, kNoSlot - 1);
  if (room <= room_ || room <= size_t{slot_count_} + records) return;
  room_ = room;
  const size_t more = room - slot_count_;
  // Room helps and is not needed: an estimate too large to be had leaves
  // the tables to grow as the records come.
  try {
    for (size_t f = 0; f < columns_.size(); ++f) {
      Column& column = columns_[f];
      column.ReserveSlots(static_cast<uint32_t>(room));
      if (!IsVariable(column.type()) && !IsSizedString(column.type())) continue;
      size_t bytes = 0;
      for (size_t r = 0; r < records; ++r) {
        const cds_value& value = values[r * count + f];
        if (value.kind == CDS_VK_BYTES) bytes += value.u.bytes.size;
      }
      // Scales the batch's bytes per record up to the slots still to come. Dividing first keeps
      // the product small: 10 bytes in 4 records with 6 to come is 2 * 6 + 2 * 6 / 4, or 15.
      column.heap().Reserve(column.heap().size() + bytes / records * more +
                            bytes % records * more / records);
    }
    live_.reserve(room);
    if (logged) log_.reserve(log_.size() + more);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

namespace {

// Room for `more` elements, grown as push_back grows, so that a table
// reserved before each batch still grows geometrically.
template <typename Vector>
void ReserveGrowing(Vector& table, size_t more) {
  if (table.capacity() - table.size() >= more) return;
  table.reserve(std::max(table.size() + more, 2 * table.capacity()));
}

}  // namespace

size_t Dataset::FirstRefused(const cds_value* values, size_t count, size_t records,
                             Status* refusal) const {
  // Field by field, each looking only at the rows before the first refusal
  // found so far: the one left is the first in row order, and within its
  // row the first field, as CheckValues row by row would find it.
  size_t refused = records;
  for (size_t f = 0; f < columns_.size(); ++f) {
    Status status;
    // If field 0 refuses row 7, field 1 is shown rows 0 to 6 only. A refusal at row 3 then
    // replaces the first one, while at == refused means nothing earlier was found.
    const size_t at = columns_[f].FirstRefused(values + f, count, refused, &status);
    if (at < refused) {
      refused = at;
      *refusal = std::move(status);
    }
  }
  // CheckValues looks at the slot limit after the values, so a refused value in the very row where
  // the slots run out keeps its own error; hence the strict comparison.
  const size_t left = slot_count_ >= kNoSlot - 1 ? 0 : size_t{kNoSlot - 1 - slot_count_};
  if (left < refused) {
    refused = left;
    *refusal = Status::Unsupported("Too many records");
  }
  return refused;
}

// Expects checked rows and no key order: order_ is not touched here, which is why AppendRecords
// comes this way only when ordered() is false.
void Dataset::AppendColumnwise(const cds_value* values, size_t count, size_t records, bool logged) {
  if (records == 0) return;
  // Whatever may fail to allocate comes first, so that either every column
  // and table takes the records or none does.
  const bool identity = default_identity_ && slot_count_ == live_count_;
  if (!identity) {
    MaterializeDefault();
    ReserveGrowing(default_, records);
  }
  ReserveGrowing(live_, records);
  if (!default_inverse_.empty()) ReserveGrowing(default_inverse_, records);
  if (!order_inverse_.empty()) ReserveGrowing(order_inverse_, records);
  if (logged) ReserveGrowing(log_, records);
  for (size_t f = 0; f < columns_.size(); ++f) columns_[f].ReserveFor(values + f, count, records);
  for (size_t f = 0; f < columns_.size(); ++f) columns_[f].AppendMany(values + f, count, records);
  for (size_t r = 0; r < records; ++r) {
    const uint32_t slot = slot_count_++;
    if (!identity) default_.push_back(slot);
    live_.push_back(1);
    if (!default_inverse_.empty()) default_inverse_.push_back(live_count_);
    if (!order_inverse_.empty()) order_inverse_.push_back(kNoSlot);
    ++live_count_;
    if (logged) log_.push_back(LogEntry{format::kLogInsert, slot, kNoSlot});
  }
}

// Not all or nothing: when a row is refused, the rows before it stay appended and the refusal is
// returned.
Status Dataset::AppendRecords(const cds_value* values, size_t count, size_t records, size_t room,
                              bool logged) {
  if (!logged && !log_.empty()) {
    return Status::InvalidArgument("Records can join the base data only while no change is logged");
  }
  if (records == 0) return Status::OK();
  // Checks the first row only, which proves count and values usable before MakeRoom steps through
  // the rows by them.
  CDS_RETURN_IF_ERROR(CheckValues(values, count));
  MakeRoom(room, values, count, records, logged);
  const bool fills = HasAutoIncrement();
  if (!fills && !ordered()) {
    Status refusal;
    const size_t taken = FirstRefused(values, count, records, &refusal);
    AppendColumnwise(values, count, taken, logged);
    return refusal;
  }
  // Only auto-increment fields need a copy of the values to fill.
  std::vector<cds_value> filled;
  for (size_t r = 0; r < records; ++r) {
    const cds_value* row = values + r * count;
    if (r > 0) CDS_RETURN_IF_ERROR(CheckValues(row, count));
    if (fills) {
      filled.assign(row, row + count);
      CDS_RETURN_IF_ERROR(AssignAutoIncrements(&filled));
      row = filled.data();
    }
    AppendAtEnd(row, logged);
  }
  return Status::OK();
}

Status Dataset::Modify(uint64_t id, const cds_value* values, size_t count) {
  if (!IsLive(id)) return RecordNotFound(id);
  CDS_RETURN_IF_ERROR(CheckValues(values, count));
  std::vector<cds_value> filled(values, values + count);
  for (size_t f = 0; f < columns_.size(); ++f) {
    // A null auto-increment keeps the number the record has.
    if (columns_[f].type() == CDS_FT_AUTOINC && filled[f].kind == CDS_VK_NULL) {
      filled[f] = columns_[f].Get(static_cast<uint32_t>(id));
    }
  }
  CDS_RETURN_IF_ERROR(AssignAutoIncrements(&filled));
  const uint32_t slot = static_cast<uint32_t>(id);
  // The image has to be made before Set overwrites the slot; it is what CancelChanges copies back.
  const uint32_t image = AppendImageOf(slot);
  for (size_t f = 0; f < columns_.size(); ++f) columns_[f].Set(slot, filled[f]);
  log_.push_back(LogEntry{format::kLogModify, slot, image});
  if (!ordered()) return Status::OK();
  bool key_changed = false;
  for (size_t field : order_fields_) key_changed |= CompareSlots(columns_[field], slot, image) != 0;
  if (key_changed) {
    // Found through the slot number and not by a search on keys, because the slot already holds
    // the new keys while order_ still has its old place.
    order_.erase(order_.begin() + static_cast<ptrdiff_t>(PositionOf(slot)));
    PlaceInOrder(slot);
  }
  return Status::OK();
}

Status Dataset::Remove(uint64_t id) {
  if (!IsLive(id)) return RecordNotFound(id);
  const uint32_t slot = static_cast<uint32_t>(id);
  if (ordered()) {
    order_.erase(order_.begin() + static_cast<ptrdiff_t>(PositionOf(slot)));
    order_inverse_.clear();
  }
  // Dropping the last record of an implied order leaves it implied: without slot 4 of 0 to 4, each
  // position still equals its slot. Any other removal makes a gap.
  if (!(default_identity_ && slot + 1 == live_count_)) {
    const size_t position = DefaultPosition(slot);
    MaterializeDefault();
    default_.erase(default_.begin() + static_cast<ptrdiff_t>(position));
    default_inverse_.clear();
  }
  live_[slot] = 0;
  --live_count_;
  // The values stay in the slot, so the log needs no copy: the removed slot itself stands as the
  // image.
  log_.push_back(LogEntry{format::kLogDelete, kNoSlot, slot});
  return Status::OK();
}

void Dataset::CopyValues(uint32_t from, uint32_t to) {
  for (Column& column : columns_) {
    cds_value value = column.Get(from);
    // A string's bytes point into the heap that Set may grow: copy them first.
    std::string bytes;
    if (value.kind == CDS_VK_BYTES) {
      bytes.assign(static_cast<const char*>(value.u.bytes.data), value.u.bytes.size);
      value.u.bytes.data = bytes.data();
    }
    column.Set(to, value);
  }
}

Status Dataset::CancelChanges() {
  // The whole log is checked against the records before anything changes: a
  // loaded log that names its rows inconsistently leaves the data as it is.
  std::vector<uint8_t> live(live_.begin(), live_.end());
  // Runs from the newest change to the oldest, so each entry is tested against the state it left
  // behind. For a record changed and then removed, the removal is undone first, and the change
  // then finds the record live.
  for (size_t i = log_.size(); i-- > 0;) {
    const LogEntry& entry = log_[i];
    const bool record_live = entry.record < slot_count_ && live[entry.record];
    const bool image_slot = entry.image < slot_count_;
    bool fits = false;
    if (entry.kind == format::kLogInsert) {
      fits = record_live;
      if (fits) live[entry.record] = 0;
    } else if (entry.kind == format::kLogModify) {
      fits = record_live && image_slot;
    } else if (entry.kind == format::kLogDelete) {
      fits = image_slot && !live[entry.image];
      if (fits) live[entry.image] = 1;
    }
    if (!fits) {
      return Status::Corruption("Logged change " + std::to_string(i + 1) +
                                " does not match the records; nothing was undone");
    }
  }
  // The oldest image is copied last and wins: a value that went 5, 6, 7 is set to 6 and then to 5.
  for (size_t i = log_.size(); i-- > 0;) {
    if (log_[i].kind == format::kLogModify) CopyValues(log_[i].image, log_[i].record);
  }
  // Records kept stay in their order; deleted ones follow, oldest first.
  PooledVector<uint32_t> order;
  order.reserve(slot_count_);
  for (size_t p = 0; p < live_count_; ++p) {
    const uint32_t slot = DefaultAt(p);
    if (live[slot]) order.push_back(slot);
  }
  for (const LogEntry& entry : log_) {
    // Skips records both inserted and removed within the log, since undoing their insert left live
    // at 0.
    if (entry.kind == format::kLogDelete && live[entry.image] && !live_[entry.image]) {
      order.push_back(entry.image);
    }
  }
  // SetOrder below clears order_fields_, so the keys are copied for sorting again at the end.
  std::vector<size_t> order_fields = order_fields_;
  CDS_RETURN_IF_ERROR(SetOrder(nullptr, 0));
  live_count_ = static_cast<uint32_t>(order.size());
  std::copy(live.begin(), live.end(), live_.begin());
  default_ = std::move(order);
  default_identity_ = false;
  default_inverse_.clear();
  log_.clear();
  return SetOrder(order_fields.data(), order_fields.size());
}

}  // namespace engine
