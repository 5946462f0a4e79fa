#pragma once
// TDataSource connects one dataset to its data links (the grid and the
// navigator), passing on the dataset's announcements while Enabled.
// TDataLink is the base of every control that follows a dataset.

#include <vector>

#include "components/TComponent.h"
#include "data/DataTypes.h"

namespace data {

class TDataSet;
class TDataLink;
class TField;

class TDataSource : public components::TComponent {
 public:
  explicit TDataSource(components::TComponent* owner);
  ~TDataSource() override;
  const char* ClassName() const override { return "TDataSource"; }

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // True: the first keystroke that changes a cell puts the dataset into
  // edit state.
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
  // The dataset's state, or dsInactive without an enabled dataset.
  TDataSetState State() const;
  // Starts an edit when AutoEdit allows and the dataset is in browse state.
  void Edit();

 private:
  void UpdateLinkStates();
  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  std::vector<TDataLink*> links_;
  friend class TDataLink;
  friend class TDataSet;
};

class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* source);
  // The source's dataset, or null.
  TDataSet* DataSet() const;
  // True while the source is enabled and its dataset is open.
  bool Active() const;
  // True while the dataset is in edit or insert state.
  bool Editing() const;
  // Starts an edit through the source (AutoEdit); returns Editing().
  bool Edit();

 protected:
  // Announcements; each is called inside the dataset operation causing it.
  // The dataset opened or closed (Active() tells which).
  virtual void ActiveChanged() {}
  // The records at hand changed (open, post, insert, delete, refresh...).
  virtual void DataSetChanged() {}
  // The current record moved by `distance` rows.
  virtual void DataSetScrolled(int /*distance*/) {}
  // Values of the current record changed; null field: the whole record.
  virtual void RecordChanged(TField* /*field*/) {}
  // The fields changed (count, order, visibility, labels, widths).
  virtual void LayoutChanged() {}
  // The dataset entered or left edit/insert state.
  virtual void EditingChanged() {}
  // Write pending editor text into the field now; may throw.
  virtual void UpdateData() {}

 private:
  friend class TDataSet;
  friend class TDataSource;
  // Compares the source's state with what this link last saw and calls
  // ActiveChanged / EditingChanged for what differs.
  void UpdateState();
  TDataSource* dataSource_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
};

}  // namespace data
