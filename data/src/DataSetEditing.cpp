// The edit cycle of TDataSet: edit, insert, append, post, cancel, delete,
// refresh, and the edit buffer that fields write into.

#include <algorithm>

#include "DataMessages.h"
#include "core/Exceptions.h"
#include "data/TDataSet.h"

namespace data {

namespace {

bool IsEditing(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

}  // namespace

bool TDataSet::CanModify() const { return Active(); }
bool TDataSet::Modified() const { return modified_; }

void TDataSet::CheckModifiable() const {
  if (!CanModify()) DatabaseError(messages::kDataSetReadOnly);
}

void TDataSet::Edit() {
  CheckActive();
  if (IsEditing(state_)) return;
  if (RecordsInOrder() == 0) {
    // CheckModifiable and CheckCanEdit are skipped here; Insert makes its own checks.
    Insert();  // nothing to edit: start a new record instead
    return;
  }
  CheckModifiable();
  CheckCanEdit();
  // The copy is built aside and moved in when complete, so a RecordValue that throws leaves the
  // old buffer and the browse state as they were.
  std::vector<FieldValue> values;
  values.reserve(fields_.size());
  for (int i = 0; i < FieldCount(); ++i) values.push_back(RecordValue(current_, i));
  buffer_ = std::move(values);
  modified_ = false;
  SetState(TDataSetState::dsEdit);
  Announce(Event::kRecordChanged);
}

void TDataSet::Insert() { StartInsertion(/*atEnd=*/false); }

void TDataSet::Append() { StartInsertion(/*atEnd=*/true); }

void TDataSet::StartInsertion(bool atEnd) {
  CheckActive();
  // Ends a pending edit first, by posting or cancelling it. That can move current_, so insertRow_
  // must be worked out after this call.
  CheckBrowseMode();
  CheckModifiable();
  CheckCanInsert();
  buffer_.assign(fields_.size(), FieldValue{});
  modified_ = false;
  // A new record goes before the current one, or after the last on Append.
  insertRow_ = atEnd ? RecordsInOrder() : (RecordsInOrder() == 0 ? 0 : current_);
  bof_ = false;
  eof_ = atEnd;
  SetState(TDataSetState::dsInsert);
  Announce(Event::kDataSetChanged);
}

void TDataSet::Post() {
  CheckActive();
  if (!IsEditing(state_)) return;
  // Links write their pending editor text into the buffer here, so this must come before the
  // required-field check and the store. An exception from any of these leaves the dataset in its
  // edit state with the buffer intact, and the user can correct the value.
  UpdateRecord();
  CheckRequiredFields();
  if (state_ == TDataSetState::dsInsert) {
    // The returned row becomes the current one; it need not be insertRow_.
    current_ = InsertRecord(insertRow_, buffer_);
  } else {
    current_ = ModifyRecord(current_, buffer_);
  }
  DropEditBuffer();
  bof_ = false;
  eof_ = false;
  SetState(TDataSetState::dsBrowse);
  Announce(Event::kDataSetChanged);
}

void TDataSet::Cancel() {
  if (!IsEditing(state_)) return;
  const bool inserting = state_ == TDataSetState::dsInsert;
  DropEditBuffer();
  if (inserting) {
    const int count = RecordsInOrder();
    // Returns to the row where the insertion began, kept inside the records. After Append on 5
    // records insertRow_ is 5, which becomes 4; with no records the result is 0.
    current_ = std::clamp(insertRow_, 0, std::max(count - 1, 0));
    bof_ = count == 0 || current_ == 0;
    eof_ = count == 0;
  }
  SetState(TDataSetState::dsBrowse);
  Announce(Event::kDataSetChanged);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == TDataSetState::dsInsert) {
    // The new record is not stored yet, so dropping the buffer is all the deletion it needs.
    Cancel();
    return;
  }
  if (RecordsInOrder() == 0) DatabaseError(messages::kDataSetEmpty);
  CheckModifiable();
  CheckCanDelete();
  // Runs before the edit buffer is dropped, so a refused deletion leaves a running edit untouched.
  DeleteRecord(current_);
  if (state_ == TDataSetState::dsEdit) {
    DropEditBuffer();
    SetState(TDataSetState::dsBrowse);
  }
  const int count = RecordsInOrder();
  // The record after the deleted one moves up into its row. Deleting the last of 5 leaves current_
  // at 4 with 4 records, so it is clamped to 3.
  current_ = std::clamp(current_, 0, std::max(count - 1, 0));
  bof_ = count == 0;
  eof_ = count == 0;
  Announce(Event::kDataSetChanged);
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  DoRefresh();
  Announce(Event::kDataSetChanged);
}

void TDataSet::CheckBrowseMode() {
  if (!IsEditing(state_)) return;
  // Must come before modified_ is read: text still held by an editor reaches StoreValue only now,
  // and that sets the flag. Testing first would cancel an edit whose only change was still in the
  // editor.
  UpdateRecord();
  if (modified_) {
    Post();
  } else {
    Cancel();
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditing(state_)) DatabaseError(messages::kNotEditing);
  Announce(Event::kUpdateData);
}

void TDataSet::CheckRequiredFields() const {
  for (const auto& field : fields_) {
    // An auto-increment field may still be null here without stopping the post.
    if (field->Required() && field->DataType() != TFieldType::ftAutoInc &&
        buffer_[field->Index()].IsNull()) {
      throw core::EDatabaseError(
          core::Format(messages::kFieldRequired, field->DisplayName().c_str()));
    }
  }
}

void TDataSet::StoreValue(TField& field, FieldValue value) {
  if (!IsEditing(state_)) DatabaseError(messages::kNotEditing);
  buffer_[field.Index()] = std::move(value);
  // Set on every store, even when the new value equals the old one.
  modified_ = true;
  Announce(Event::kRecordChanged, 0, &field);
}

// This and the next two are the defaults for a dataset that can't store; a derived class that can
// must override them. DatabaseError has to throw, since no row is returned.
int TDataSet::InsertRecord(int /*position*/, const std::vector<FieldValue>& /*values*/) {
  DatabaseError(messages::kInsertsNotAllowed);
}

int TDataSet::ModifyRecord(int /*position*/, const std::vector<FieldValue>& /*values*/) {
  DatabaseError(messages::kModificationsNotAllowed);
}

void TDataSet::DeleteRecord(int /*position*/) { DatabaseError(messages::kDeletesNotAllowed); }

}  // namespace data
