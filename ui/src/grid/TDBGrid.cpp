/*
 * Joins the grid control to the GridView that does the work. The control's state holds the title
 * font, which the view reads through a callback, while the data source is kept only in the view's
 * link. A free notification registered on that source lets Notification empty the link when the
 * source goes away. The column and position queries are answered straight from the view.
 */
#include "ui/TDBGrid.h"

#include "data/TDataSource.h"
#include "grid/GridView.h"

namespace ui {

namespace grid {

// What TDBGrid keeps besides its widget (which TControl owns).
class GridState {
 public:
  GridView* view = nullptr;
  TFont titleFont;
};

}  // namespace grid

TDBGrid::TDBGrid(components::TComponent* owner)
    : TControl(owner), state_(std::make_unique<grid::GridState>()) {
  auto* view = new grid::GridView();
  state_->view = view;
  // The view calls this function at once and again at every font change, so state_ must already
  // exist here and must outlive the callback.
  view->SetTitleFontSource([this] { return state_->titleFont.ToQFont(); });
  SetWidget(view);
  SetTabStop(true);
}

TDBGrid::~TDBGrid() {
  // The widget outlives this object until TControl destroys it: cut it off.
  state_->view->SetTitleFontSource(nullptr);
  // Also withdraws the free notification, so the source keeps no reference to this control.
  SetDataSource(nullptr);
}

// The order matters: SourceChanged rebuilds the columns from whatever the link holds, so the link
// must be switched first.
void TDBGrid::SetDataSource(data::TDataSource* source) {
  data::TDataSource* old = DataSource();
  if (old == source) return;
  if (old != nullptr) RemoveFreeNotification(old);
  state_->view->Link().SetDataSource(source);
  if (source != nullptr) FreeNotification(source);
  state_->view->SourceChanged();
}

data::TDataSource* TDBGrid::DataSource() const { return state_->view->Link().DataSource(); }

void TDBGrid::Notification(components::TComponent* component, components::TOperation operation) {
  TControl::Notification(component, operation);
  if (operation == components::TOperation::opRemove && component != nullptr &&
      component == DataSource()) {
    state_->view->Link().SetDataSource(nullptr);
    state_->view->SourceChanged();
  }
}

TFont& TDBGrid::TitleFont() { return state_->titleFont; }

void TDBGrid::FontChanged() {
  TControl::FontChanged();
  state_->view->FontsChanged();
}

// The title font sets the title row's height and its metrics go into building the columns, so both
// are redone.
void TDBGrid::TitleFontChanged() { state_->view->FontsChanged(); }

// The answers are fixed. Without a default label, compilers can warn when a new option is not
// handled here.
bool TDBGrid::HasOption(TDBGridOption option) {
  switch (option) {
    case TDBGridOption::dgEditing:
    case TDBGridOption::dgTitles:
    case TDBGridOption::dgIndicator:
    case TDBGridOption::dgColumnResize:
    case TDBGridOption::dgColLines:
    case TDBGridOption::dgRowLines:
    case TDBGridOption::dgTabs:
    case TDBGridOption::dgConfirmDelete:
    case TDBGridOption::dgCancelOnExit:
      return true;
    case TDBGridOption::dgAlwaysShowEditor:
    case TDBGridOption::dgRowSelect:
    case TDBGridOption::dgAlwaysShowSelection:
    case TDBGridOption::dgMultiSelect:
      return false;
  }
  return false;
}

int TDBGrid::ColumnCount() const { return state_->view->Columns().Count(); }

// `column` must lie in 0 to ColumnCount() - 1; SelectedIndex() gives -1 while there are no
// columns, so test it before passing it on.
data::TField* TDBGrid::ColumnField(int column) const {
  return state_->view->Columns().At(column).field;
}

core::String TDBGrid::ColumnCaption(int column) const {
  return state_->view->Columns().At(column).caption;
}

int TDBGrid::ColumnWidth(int column) const { return state_->view->Columns().At(column).width; }

int TDBGrid::SelectedIndex() const { return state_->view->CurrentColumn(); }

bool TDBGrid::EditorMode() const { return state_->view->EditorShown(); }

int TDBGrid::TopRow() const { return state_->view->TopRow(); }

int TDBGrid::AccessibleCellsMade() const { return state_->view->AccessibleCellsMade(); }

}  // namespace ui
