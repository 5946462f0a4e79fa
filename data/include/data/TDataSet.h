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
  bool CanModify() const;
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
  TDataSetState state_ = TDataSetState::dsInactive;
};

}  // namespace data
