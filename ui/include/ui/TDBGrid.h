#pragma once
// TDBGrid: the data grid. It follows one data source through a data link
// and holds no records: every paint asks the dataset for the rows that fit.
// One column per visible field, a title row, an indicator column, in-place
// editing; the option set is fixed at the defaults below.

#include <memory>

#include "components/TComponent.h"
#include "core/String.h"
#include "ui/TControl.h"
#include "ui/TFont.h"

namespace data {
class TDataSource;
class TField;
}  // namespace data

namespace ui {

enum class TDBGridOption {
  dgEditing,
  dgAlwaysShowEditor,
  dgTitles,
  dgIndicator,
  dgColumnResize,
  dgColLines,
  dgRowLines,
  dgTabs,
  dgRowSelect,
  dgAlwaysShowSelection,
  dgConfirmDelete,
  dgCancelOnExit,
  dgMultiSelect
};

namespace grid {
class GridState;
}

class TDBGrid : public TControl {
 public:
  explicit TDBGrid(components::TComponent* owner);
  ~TDBGrid() override;
  const char* ClassName() const override { return "TDBGrid"; }

  void SetDataSource(data::TDataSource* source);
  data::TDataSource* DataSource() const;

  // The font of the title row; the cells use Font().
  TFont& TitleFont();
  void FontChanged() override;
  // Applies TitleFont() to the title row (after the layout set it).
  void TitleFontChanged();

  // In force: dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines,
  // dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit.
  static bool HasOption(TDBGridOption option);
  bool ReadOnly() const { return false; }

  // -- What the grid shows (columns in display order) --
  int ColumnCount() const;  // 0 while closed (the closed look draws one blank)
  data::TField* ColumnField(int column) const;
  core::String ColumnCaption(int column) const;
  int ColumnWidth(int column) const;  // pixels
  // The current column, -1 while closed.
  int SelectedIndex() const;
  // Whether the in-place editor is shown.
  bool EditorMode() const;
  // The dataset row drawn in the first data row.
  int TopRow() const;
  // How many cell interfaces the grid's accessible table holds: cells are
  // made only when a screen reader asks for them (0 before any is asked).
  int AccessibleCellsMade() const;

 protected:
  void Notification(components::TComponent* component, components::TOperation operation) override;

 private:
  std::unique_ptr<grid::GridState> state_;
};

}  // namespace ui
