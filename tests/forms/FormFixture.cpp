/*
 * Gives each test its own application object, living in a temporary folder, and takes down the
 * process-wide overrides that point there. SetUp puts the overrides in place before it creates the
 * application, and Form1 is created only when a test calls CreateForm1. TearDown ends the program
 * first, then drops the overrides.
 */
#include "FormFixture.h"

#include <QCoreApplication>

#include "core/AppPath.h"
#include "core/FormatSettings.h"
#include "core/TickCount.h"
#include "data/EngineLibrary.h"
#include "data/TClientDataSet.h"

namespace testing_support {

void FormFixture::SetUp() {
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  folder_ = core::FromSystemPath(dir_->path().toStdString()) + "/";
  core::SetApplicationFileNameOverride(folder_ + "cdstimer");
  // The engine library is built beside the test programs.
  data::SetEngineLibraryPathOverride(QCoreApplication::applicationDirPath().toUtf8().constData());
  core::DefaultFormatSettings().DecimalSeparator = '.';
  ui::Application = new ui::TApplication();
  ui::Application->Initialize();
}

void FormFixture::TearDown() {
  EndProgram();
  core::SetTickSource(nullptr);
  core::SetApplicationFileNameOverride(core::String());
  data::SetEngineLibraryPathOverride("");
}

void FormFixture::CreateForm1() { ui::Application->CreateForm(&Form1); }

void FormFixture::EndProgram() {
  delete ui::Application;
  // Nulling both globals lets TearDown call this again after a test has ended the program itself:
  // deleting null does nothing.
  ui::Application = nullptr;
  Form1 = nullptr;
}

void FormFixture::WriteDataSet(const core::String& path, int records,
                               const core::String& keyField) {
  data::TClientDataSet dataSet(nullptr);
  dataSet.FieldDefs().Add(keyField, data::TFieldType::ftInteger);
  dataSet.FieldDefs().Add("name", data::TFieldType::ftString, 20);
  dataSet.CreateDataSet();
  for (int i = 0; i < records; ++i) {
    dataSet.Append();
    // Keys fall as row numbers rise: 3 records give 3, 2, 1 beside row 0, row 1, row 2, so
    // ordering by key reverses the stored order.
    dataSet.Fields(0).SetAsLargeInt(records - i);
    dataSet.Fields(1).SetAsString(core::Format("row %d", i));
    dataSet.Post();
  }
  // Without the merge the appended rows would be saved as pending inserts.
  dataSet.MergeChangeLog();
  dataSet.SaveToFile(path);
  dataSet.Close();
}

}  // namespace testing_support
