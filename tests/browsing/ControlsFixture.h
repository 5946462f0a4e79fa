#pragma once
// A small window holding the two browsing controls, a button to take the
// focus, and a client dataset bound to a file in a fresh temporary folder.

#include <QTemporaryDir>
#include <memory>

#include "BrowsingHarness.h"
#include "core/String.h"

namespace data {
class TClientDataSet;
class TDataSource;
}  // namespace data
namespace ui {
class TButton;
class TDBGrid;
class TDBNavigator;
class TForm;
}  // namespace ui

namespace browsing_test {

class ControlsFixture {
 public:
  // Writes `fileSpec` to the dataset's file; the dataset stays closed.
  explicit ControlsFixture(const FileSpec& fileSpec = SampleFile());
  ~ControlsFixture();

  // Opens the dataset and gives the grid the keyboard focus.
  void Open();
  // Closes and opens again, as a command does.
  void Reopen();

  core::String path;
  ui::TForm* form = nullptr;  // owns everything below
  ui::TDBGrid* grid = nullptr;
  ui::TDBNavigator* navigator = nullptr;
  ui::TButton* button = nullptr;
  data::TClientDataSet* dataSet = nullptr;
  data::TDataSource* source = nullptr;

 private:
  QTemporaryDir folder_;
};

}  // namespace browsing_test
