// TDataSet: state, position, the edit cycle and the announcements. Records
// come from the concrete dataset through the protected hooks.

#include "data/TDataSet.h"

#include <algorithm>

#include "DataMessages.h"
#include "NameMatch.h"
#include "core/Exceptions.h"
#include "data/TDataSource.h"

namespace data {

namespace {

// These are the two states in which buffer_ holds the current record's values.
bool IsEditing(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

}  // namespace

TDataSet::TDataSet(components::TComponent* owner) : components::TComponent(owner) {}

TDataSet::~TDataSet() {
  // A concrete dataset has closed itself in its own destructor; what is
  // left is to let go of the data sources.
  const std::vector<TDataSource*> sources = sources_;
  sources_.clear();
  // dataSet_ is cleared before the links are updated, so they find an inactive source and do not
  // call back into an object that is being destroyed.
  for (TDataSource* source : sources) {
    source->dataSet_ = nullptr;
    source->UpdateLinkStates();
  }
}

// ---- Opening and closing ----

void TDataSet::SetActive(bool active) {
  if (active == Active()) return;  // closing a closed dataset does nothing
  // The position is set before the state changes, because links may read it as soon as they become
  // active. If DoOpen throws, neither has been touched.
  if (active) {
    DoOpen();
    ResetPosition();
    SetState(TDataSetState::dsBrowse);
    Announce(Event::kDataSetChanged);
    return;
  }
  // Closing discards a pending edit rather than posting it.
  DropEditBuffer();
  SetState(TDataSetState::dsInactive);  // links see inactive before the save
  DoClose();
}

void TDataSet::DropEditBuffer() {
  buffer_.clear();
  modified_ = false;
}

void TDataSet::ResetPosition() {
  current_ = 0;
  bof_ = true;
  // On opening, Eof is true only when there are no records, while Bof is true in either case.
  eof_ = RecordsInOrder() == 0;
}

// Puts the position back in range after the records have changed: position 5 with 5 records
// becomes 4, and with none it becomes 0. With records present both end flags are cleared, even on
// the first or last one.
void TDataSet::Resync(int position) {
  const int count = RecordsInOrder();
  current_ = std::clamp(position, 0, std::max(count - 1, 0));
  bof_ = count == 0;
  eof_ = count == 0;
  Announce(Event::kDataSetChanged);
}

void TDataSet::SetState(TDataSetState state) {
  if (state == state_) return;
  // Stored before the links are told, since they ask for the state again through their source. The
  // list is copied because a reaction may attach or detach a source.
  state_ = state;
  const std::vector<TDataSource*> sources = sources_;
  for (TDataSource* source : sources) source->UpdateLinkStates();
}

// ---- Position ----

bool TDataSet::Bof() const { return !Active() || bof_; }
bool TDataSet::Eof() const { return !Active() || eof_; }

bool TDataSet::IsEmpty() const {
  // An insert into a dataset without records counts as not empty, because the new row is already
  // there to see.
  return !Active() || (RecordsInOrder() == 0 && state_ != TDataSetState::dsInsert);
}

int TDataSet::RecordCount() const { return Active() ? RecordsInOrder() : 0; }

int TDataSet::RecNo() const {
  // Numbers start at 1. A row being inserted has no number yet, so it gives -1, as a closed or
  // empty dataset does.
  if (!Active() || state_ == TDataSetState::dsInsert || RecordsInOrder() == 0) return -1;
  return current_ + 1;
}

// Ends each move: stores the flags, announces, and returns the signed distance really covered. A
// move that goes nowhere is still announced if a flag changed, as when MoveBy(1) on the last
// record sets Eof.
int TDataSet::FinishMove(int from, bool bof, bool eof) {
  const bool flagsChanged = bof != bof_ || eof != eof_;
  bof_ = bof;
  eof_ = eof;
  const int moved = current_ - from;
  if (moved != 0 || flagsChanged) Announce(Event::kScrolled, moved);
  return moved;
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  const int from = current_;
  current_ = 0;
  FinishMove(from, true, RecordsInOrder() == 0);
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  const int from = current_;
  const int count = RecordsInOrder();
  current_ = std::max(count - 1, 0);
  FinishMove(from, count == 0, true);
}

int TDataSet::MoveBy(int distance) {
  CheckActive();
  CheckBrowseMode();
  const int count = RecordsInOrder();
  // Read after CheckBrowseMode, so the distance counts from wherever that call leaves the
  // position.
  const int from = current_;
  if (count == 0) return FinishMove(from, true, true);
  // Returns before the flags are touched, so Bof and Eof keep their values.
  if (distance == 0) return 0;
  // 64-bit sums: a distance near the int limits must clamp, not wrap.
  const long long target = static_cast<long long>(current_) + distance;
  // Eof is set by trying to pass the last record, not by reaching it. With 5 records and current_
  // 3, MoveBy(1) lands on 4 with Eof false; MoveBy(4) has target 7, also lands on 4, sets Eof and
  // returns 1.
  if (distance > 0) {
    current_ = static_cast<int>(std::min<long long>(target, count - 1));
    return FinishMove(from, false, target > count - 1);
  }
  // The mirror case: from current_ 2, MoveBy(-3) has target -1, stops at 0, sets Bof and returns
  // -2.
  current_ = static_cast<int>(std::max<long long>(target, 0));
  return FinishMove(from, target < 0, false);
}

// ---- The controls' view ----

int TDataSet::ViewRowCount() const {
  if (!Active()) return 0;
  // A row being inserted is not among the records yet, so the view has one row more than
  // RecordsInOrder.
  return RecordsInOrder() + (state_ == TDataSetState::dsInsert ? 1 : 0);
}

int TDataSet::ViewCurrentRow() const {
  if (!Active()) return -1;
  if (state_ == TDataSetState::dsInsert) return insertRow_;
  return RecordsInOrder() == 0 ? -1 : current_;
}

void TDataSet::MoveToViewRow(int row) {
  CheckActive();
  const int here = ViewCurrentRow();
  // Without a current row the distance is counted from row 0.
  MoveBy(row - (here < 0 ? 0 : here));
}

// Turns a view row into a record. With insertRow_ 2, rows 0 and 1 are records 0 and 1, row 2 comes
// from the buffer, and row 3 is record 2. Rows outside the view give a default value instead of an
// error.
FieldValue TDataSet::ViewValue(int row, int field) const {
  if (!Active() || row < 0) return {};
  if (state_ == TDataSetState::dsInsert) {
    if (row == insertRow_) return buffer_[field];
    if (row > insertRow_) --row;
  } else if (state_ == TDataSetState::dsEdit && row == current_) {
    return buffer_[field];
  }
  if (row >= RecordsInOrder()) return {};
  return RecordValue(row, field);
}

FieldValue TDataSet::CurrentValue(int field) const {
  // The buffer comes first, so fields show the values being edited, and an insert works even when
  // there are no records.
  if (IsEditing(state_)) return buffer_[field];
  if (!Active() || RecordsInOrder() == 0) return {};
  return RecordValue(current_, field);
}

// ---- Fields ----

int TDataSet::FieldCount() const { return static_cast<int>(fields_.size()); }

// A bad index makes at() throw std::out_of_range instead of reading past the end.
TField& TDataSet::Fields(int index) const { return *fields_.at(index); }

TField* TDataSet::FindField(const core::String& name) const {
  for (const auto& field : fields_) {
    if (SameFieldName(field->FieldName(), name)) return field.get();
  }
  return nullptr;
}

TField& TDataSet::FieldByName(const core::String& name) const {
  TField* field = FindField(name);
  // DatabaseError throws in both of its branches, so the dereference below never sees null.
  if (field == nullptr) DatabaseError(core::Format(messages::kFieldNotFound, name.c_str()));
  return *field;
}

void TDataSet::AddField(std::unique_ptr<TField> field) { fields_.push_back(std::move(field)); }

void TDataSet::DestroyFields() { fields_.clear(); }

// ---- Errors and announcements ----

void TDataSet::DatabaseError(const core::String& text) const {
  // An unnamed dataset (a tool's own) has no prefix to give.
  if (Name().empty()) throw core::EDatabaseError(text);
  throw core::EDatabaseError(core::ComponentMessage(Name(), text));
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(messages::kDataSetClosed);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(messages::kDataSetOpen);
}

void TDataSet::AttachDataSource(TDataSource* source) {
  // A source is listed once at most; a second entry would make its links hear each event twice.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
    sources_.push_back(source);
  }
}

void TDataSet::DetachDataSource(TDataSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

// Passes one event to the links of each enabled source. The distance matters only for kScrolled
// and the field only for kRecordChanged; the other events ignore both.
void TDataSet::Announce(Event event, int distance, TField* field) {
  // Copies: a link may attach or detach while it reacts.
  const std::vector<TDataSource*> sources = sources_;
  for (TDataSource* source : sources) {
    if (!source->Enabled()) continue;
    const std::vector<TDataLink*> links = source->links_;
    for (TDataLink* link : links) {
      switch (event) {
        case Event::kDataSetChanged:
          link->DataSetChanged();
          break;
        case Event::kScrolled:
          link->DataSetScrolled(distance);
          break;
        case Event::kRecordChanged:
          link->RecordChanged(field);
          break;
        case Event::kLayoutChanged:
          link->LayoutChanged();
          break;
        case Event::kUpdateData:
          link->UpdateData();
          break;
      }
    }
  }
}

}  // namespace data
