/*
 * Builds a form by hand with a grid, a navigator and a button, and ties both controls to one
 * dataset through one data source. The constructor writes the file first, then wires and shows the
 * window with the dataset still closed. Opening is a separate step that a test takes when it needs
 * records.
 */
#include "ControlsFixture.h"

#include <QtTest>

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "ui/TButton.h"
#include "ui/TDBGrid.h"
#include "ui/TDBNavigator.h"
#include "ui/TForm.h"

namespace browsing_test {

ControlsFixture::ControlsFixture(const FileSpec& fileSpec) {
  path = folder_.filePath("xxx.cds").toStdString();
  WriteDataSetFile(path, fileSpec);

  form = new ui::TForm(nullptr);
  form->SetBounds(119, 45, 618, 501);
  navigator = new ui::TDBNavigator(form);
  navigator->SetParent(form);
  navigator->SetBounds(0, 0, 610, 25);
  grid = new ui::TDBGrid(form);
  grid->SetParent(form);
  grid->SetBounds(0, 25, 610, 344);
  button = new ui::TButton(form);
  button->SetParent(form);
  button->SetBounds(176, 382, 75, 33);
  button->SetTabStop(true);
  dataSet = new data::TClientDataSet(form);
  dataSet->SetName("ClientDataSet1");
  source = new data::TDataSource(form);
  source->SetDataSet(dataSet);
  grid->SetDataSource(source);
  navigator->SetDataSource(source);
  dataSet->SetFileName(path);
  form->Show();
  QVERIFY(QTest::qWaitForWindowExposed(form->Widget()));
}

// Deleting the form takes its components along. This runs before folder_ is destroyed, so the
// dataset goes while its file still exists.
ControlsFixture::~ControlsFixture() { delete form; }

void ControlsFixture::Open() {
  dataSet->Open();
  // A widget reports focus only in an active window, so activation must come first.
  form->Widget()->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(form->Widget()));
  grid->Widget()->setFocus(Qt::TabFocusReason);
  QVERIFY(grid->Widget()->hasFocus());
}

void ControlsFixture::Reopen() {
  dataSet->Close();
  dataSet->Open();
}

}  // namespace browsing_test
