/*
 * Connects a data source to the button bar in both directions. Announcements reach NavigatorLink,
 * which reads the dataset's flags, runs them through EnabledButtons and hands the result to the
 * bar. Clicks travel the other way, from the bar's callback to BtnClick and on to the dataset. The
 * link and the control share one bar pointer in NavigatorState, and clearing it stops the updates.
 */
#include "ui/TDBNavigator.h"

#include <QPushButton>

#include "data/TDataSet.h"
#include "data/TDataSource.h"
#include "navigator/NavigatorBar.h"
#include "navigator/NavigatorRules.h"
#include "ui/MessageBoxes.h"

namespace ui {

namespace navigator {

// The navigator's link: every announcement recomputes the buttons.
class NavigatorLink : public data::TDataLink {
 public:
  // Holds a reference to the pointer, not a copy, so the link sees the bar that the constructor
  // assigns later and the null that the destructor stores.
  explicit NavigatorLink(NavigatorBar*& bar) : bar_(bar) {}

  // The other flags are read only when the link is active and has a dataset; otherwise the
  // struct's defaults are returned, with open false.
  DataSetFlags Flags() const {
    DataSetFlags flags;
    const data::TDataSet* dataSet = DataSet();
    flags.open = Active() && dataSet != nullptr;
    if (!flags.open) return flags;
    flags.atStart = dataSet->Bof();
    flags.atEnd = dataSet->Eof();
    flags.modifiable = dataSet->CanModify();
    flags.empty = dataSet->IsEmpty();
    flags.editing = Editing();
    return flags;
  }
  void Update() {
    if (bar_ != nullptr) bar_->SetEnabledButtons(EnabledButtons(Flags()));
  }

 protected:
  void ActiveChanged() override { Update(); }
  void DataSetChanged() override { Update(); }
  void DataSetScrolled(int) override { Update(); }
  void RecordChanged(data::TField*) override { Update(); }
  void LayoutChanged() override { Update(); }
  void EditingChanged() override { Update(); }

 private:
  NavigatorBar*& bar_;
};

class NavigatorState {
 public:
  NavigatorBar* bar = nullptr;
  // Declared after bar because it binds to that member.
  NavigatorLink link{bar};
};

}  // namespace navigator

TDBNavigator::TDBNavigator(components::TComponent* owner)
    : TControl(owner), state_(std::make_unique<navigator::NavigatorState>()) {
  state_->bar = new navigator::NavigatorBar([this](TNavigateBtn button) { BtnClick(button); });
  SetWidget(state_->bar);
  SetTabStop(false);
  // No source is attached yet, so this first pass disables the whole bar.
  state_->link.Update();
}

TDBNavigator::~TDBNavigator() {
  // Done while the bar pointer is still set, since detaching a source ends in an Update.
  SetDataSource(nullptr);
  state_->bar = nullptr;  // the widget lives on until TControl destroys it
}

// Moves the free notification along with the source. Setting the same source again returns early,
// so it is not requested twice. The closing Update recomputes the buttons whether or not the link
// announced the change.
void TDBNavigator::SetDataSource(data::TDataSource* source) {
  data::TDataSource* old = DataSource();
  if (old == source) return;
  if (old != nullptr) RemoveFreeNotification(old);
  state_->link.SetDataSource(source);
  if (source != nullptr) FreeNotification(source);
  state_->link.Update();
}

data::TDataSource* TDBNavigator::DataSource() const { return state_->link.DataSource(); }

void TDBNavigator::Notification(components::TComponent* component,
                                components::TOperation operation) {
  TControl::Notification(component, operation);
  if (operation == components::TOperation::opRemove && component != nullptr &&
      component == DataSource()) {
    // Detaches through the link itself, not through SetDataSource, which would also call
    // RemoveFreeNotification on the component now being removed.
    state_->link.SetDataSource(nullptr);
    state_->link.Update();
  }
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
  // Asks the link again at the time of the click, so a click without an active dataset does
  // nothing. The rules in EnabledButtons are not checked a second time here.
  data::TDataSet* dataSet = state_->link.Active() ? state_->link.DataSet() : nullptr;
  if (dataSet == nullptr) return;
  switch (button) {
    case TNavigateBtn::nbFirst:
      return dataSet->First();
    case TNavigateBtn::nbPrior:
      return dataSet->Prior();
    case TNavigateBtn::nbNext:
      return dataSet->Next();
    case TNavigateBtn::nbLast:
      return dataSet->Last();
    case TNavigateBtn::nbInsert:
      return dataSet->Insert();
    case TNavigateBtn::nbDelete:
      // The delete button always asks first: the navigator's default, which
      // the stored layout keeps.
      if (ConfirmDeleteRecord()) dataSet->Delete();
      return;
    case TNavigateBtn::nbEdit:
      return dataSet->Edit();
    case TNavigateBtn::nbPost:
      return dataSet->Post();
    case TNavigateBtn::nbCancel:
      return dataSet->Cancel();
    case TNavigateBtn::nbRefresh:
      return dataSet->Refresh();
  }
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const { return Button(button)->isEnabled(); }

QAbstractButton* TDBNavigator::Button(TNavigateBtn button) const {
  return state_->bar->Button(button);
}

}  // namespace ui
