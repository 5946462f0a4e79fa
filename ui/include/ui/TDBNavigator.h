#pragma once
// TDBNavigator: the record navigator bar. Ten raised buttons, left to right,
// share the bar's width; their enabled state is recomputed on every
// announcement of the data source's dataset.

#include <memory>

#include "components/TComponent.h"
#include "ui/TControl.h"

class QAbstractButton;

namespace data {
class TDataSource;
}

namespace ui {

enum class TNavigateBtn {
  nbFirst,
  nbPrior,
  nbNext,
  nbLast,
  nbInsert,
  nbDelete,
  nbEdit,
  nbPost,
  nbCancel,
  nbRefresh
};
inline constexpr int kNavigateButtonCount = 10;

namespace navigator {
class NavigatorState;
}

class TDBNavigator : public TControl {
 public:
  explicit TDBNavigator(components::TComponent* owner);
  ~TDBNavigator() override;
  const char* ClassName() const override { return "TDBNavigator"; }

  void SetDataSource(data::TDataSource* source);
  data::TDataSource* DataSource() const;

  // Performs a button's action on the dataset, as a click does. Errors of
  // the dataset operation go to the caller.
  void BtnClick(TNavigateBtn button);
  bool ButtonEnabled(TNavigateBtn button) const;
  // The button's widget, for accessibility and tests.
  QAbstractButton* Button(TNavigateBtn button) const;

 protected:
  void Notification(components::TComponent* component, components::TOperation operation) override;

 private:
  std::unique_ptr<navigator::NavigatorState> state_;
};

}  // namespace ui
