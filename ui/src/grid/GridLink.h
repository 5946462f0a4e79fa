#pragma once
// The grid's data link: passes each announcement of the data source on to
// the grid view, which reacts inside the dataset operation that caused it.

#include "data/TDataSource.h"

namespace ui::grid {

class GridLinkListener {
 public:
  virtual void ActiveChanged() = 0;
  virtual void DataSetChanged() = 0;
  virtual void DataSetScrolled(int distance) = 0;
  virtual void RecordChanged(data::TField* field) = 0;
  virtual void LayoutChanged() = 0;
  virtual void EditingChanged() = 0;
  virtual void UpdateData() = 0;

 protected:
  ~GridLinkListener() = default;
};

class GridLink : public data::TDataLink {
 public:
  explicit GridLink(GridLinkListener& listener) : listener_(listener) {}

 protected:
  void ActiveChanged() override { listener_.ActiveChanged(); }
  void DataSetChanged() override { listener_.DataSetChanged(); }
  void DataSetScrolled(int distance) override { listener_.DataSetScrolled(distance); }
  void RecordChanged(data::TField* field) override { listener_.RecordChanged(field); }
  void LayoutChanged() override { listener_.LayoutChanged(); }
  void EditingChanged() override { listener_.EditingChanged(); }
  void UpdateData() override { listener_.UpdateData(); }

 private:
  GridLinkListener& listener_;
};

}  // namespace ui::grid
