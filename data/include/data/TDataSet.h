#pragma once
// TDataSet: a set of records with a current record, a state, fields, and
// synchronous announcements to the data links of its data sources. Every
// announcement is made inside the operation that causes it, so the links
// have finished reacting when the operation returns.
//
// The public members are the contract the browsing controls, the form and
// the tools rely on; TClientDataSet supplies the records.

#include <memory>
#include <vector>

#include "components/TComponent.h"
#include "core/String.h"
#include "data/DataTypes.h"
#include "data/FieldValue.h"
#include "data/TField.h"

namespace data {

class TDataSource;

class TDataSet : public components::TComponent {
 public:
  explicit TDataSet(components::TComponent* owner);
  ~TDataSet() override;
  const char* ClassName() const override { return "TDataSet"; }

  // -- Opening and closing --
  bool Active() const { return state_ != TDataSetState::dsInactive; }
  void SetActive(bool active);  // Open() / Close()
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }

  // -- Position (in the current order) --
  bool Bof() const;  // at start: on the first record (set by open and First)
  bool Eof() const;  // at end: on the last record after a move past it, or empty
  bool IsEmpty() const;
  int RecordCount() const;
  // 1-based number of the current record; -1 when there is none (empty, or
  // a new record not yet posted).
  int RecNo() const;
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves by `distance` records, clamped at both ends; posts a pending edit
  // first. Returns the distance actually moved.
  int MoveBy(int distance);

  // -- Editing --
  virtual bool CanModify() const;  // open and not read-only
  bool Modified() const;
  void Insert();  // a new empty record before the current one
  void Append();  // a new empty record at the end
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void Refresh();

  // -- Fields --
  int FieldCount() const;
  TField& Fields(int index) const;
  TField* FindField(const core::String& name) const;  // case-insensitive
  // Throws EDatabaseError "Field '%s' not found", component-prefixed.
  TField& FieldByName(const core::String& name) const;

  // -- The rows the browsing controls show --
  // The records in the current order plus, in insert state, the new record
  // at its place. O(1) each.
  int ViewRowCount() const;
  // Row of the current record, -1 when there is none.
  int ViewCurrentRow() const;
  // Makes the record at `row` current (a MoveBy from the current row).
  void MoveToViewRow(int row);

  // -- For data sources and links --
  void AttachDataSource(TDataSource* source);
  void DetachDataSource(TDataSource* source);
  // Asks every link to write pending editor text into its field now
  // (before a post or a move); may throw the field's message.
  void UpdateRecord();

  // Everything below is the data layer's own and may change.
 protected:
  // -- What a concrete dataset supplies; the defaults make an empty one --
  // Opening, up to the fields and the order (the state is still inactive);
  // on failure it cleans up itself and throws.
  virtual void DoOpen() {}
  // Closing after the state turned inactive: save, release fields, release
  // records. May throw; the state stays inactive.
  virtual void DoClose() { DestroyFields(); }
  virtual int RecordsInOrder() const { return 0; }
  virtual FieldValue RecordValue(int /*position*/, int /*field*/) const { return {}; }
  // Refusals of the loaded data (component-prefixed messages).
  virtual void CheckCanEdit() const {}
  virtual void CheckCanInsert() const {}
  virtual void CheckCanDelete() const {}
  // Stores the buffer as a new record before `position` (RecordsInOrder()
  // for the end) or over the record at `position`; returns where the
  // record is in the current order afterwards.
  virtual int InsertRecord(int position, const std::vector<FieldValue>& values);
  virtual int ModifyRecord(int position, const std::vector<FieldValue>& values);
  virtual void DeleteRecord(int position);
  virtual void DoRefresh() {}

  // -- Helpers for concrete datasets --
  // Throws EDatabaseError with the component prefix.
  [[noreturn]] void DatabaseError(const core::String& text) const;
  void CheckActive() const;
  void CheckInactive() const;
  void AddField(std::unique_ptr<TField> field);
  void DestroyFields();
  // Leaves edit or insert state without posting (close, destroy).
  void DropEditBuffer();
  // Posts a changed edit, cancels an unchanged one.
  void CheckBrowseMode();
  void SetState(TDataSetState state);
  // Places the current record on the first one (open, First).
  void ResetPosition();
  int CurrentPosition() const { return current_; }
  // The records were reordered: `position` is the current record's place
  // now; the links are told.
  void Resync(int position);

  // Announcements to every link of every enabled data source.
  enum class Event { kDataSetChanged, kScrolled, kRecordChanged, kLayoutChanged, kUpdateData };
  void Announce(Event event, int distance = 0, TField* field = nullptr);

  TDataSetState state_ = TDataSetState::dsInactive;

 private:
  friend class TField;
  friend class TDataSource;
  // Values of the record a field shows now, and of a view row.
  FieldValue CurrentValue(int field) const;
  // Insert and Append: a new empty record before the current one, or at the end.
  void StartInsertion(bool atEnd);
  FieldValue ViewValue(int row, int field) const;
  void StoreValue(TField& field, FieldValue value);
  void CheckModifiable() const;
  void CheckRequiredFields() const;
  int FinishMove(int from, bool bof, bool eof);

  std::vector<std::unique_ptr<TField>> fields_;
  std::vector<TDataSource*> sources_;
  std::vector<FieldValue> buffer_;  // the record being edited or inserted
  int current_ = 0;                 // position in the current order
  int insertRow_ = 0;               // insert state: view row of the new record
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
};

}  // namespace data
