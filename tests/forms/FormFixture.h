#pragma once
// The real Form1, created by the application object as the program does,
// for a program that lives in a temporary folder of the test's own. Message
// boxes are recorded instead of shown.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "../ui/BoxRecorder.h"
#include "Unit1.h"
#include "core/String.h"
#include "ui/TApplication.h"

namespace testing_support {

class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates Form1 through the application object.
  void CreateForm1();
  // Destroys the application object and with it the form, as the end of
  // the program does.
  void EndProgram();

  // Where the program is made to live, with its final "/".
  const core::String& Folder() const { return folder_; }
  core::String DataSetPath() const { return folder_ + "xxx.cds"; }
  // Writes a dataset of `records` records to `path`: an integer field named
  // `keyField` holding records, records - 1, ..., 1, and a text field.
  static void WriteDataSet(const core::String& path, int records,
                           const core::String& keyField = "t1");

  std::unique_ptr<QTemporaryDir> dir_;
  core::String folder_;
  BoxRecorder boxes;
};

}  // namespace testing_support
