#pragma once
// Shared pieces of the dataset layer's tests: a writer of dataset files
// that goes through the engine, a link that records what it is told, and
// small readers of a dataset's rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "core/Files.h"
#include "core/String.h"
#include "data/DataTypes.h"
#include "data/TClientDataSet.h"
#include "data/TDataSource.h"

namespace datatest {

struct FieldDesc {
  std::string name;
  data::TFieldType type;
  int size = 0;
};

// Rows of field texts as SetText takes them ("" for null).
using Rows = std::vector<std::vector<std::string>>;

// The fields most tests use: t1 integer, name string(20).
std::vector<FieldDesc> DefaultSchema();
// Three records whose default order is 3, 1, 2 on t1.
Rows DefaultRows();

// Makes a dataset with these fields and records through the engine and
// writes it to `path` (form by extension), its change log merged.
// `params` are dataset-level booleans set true (e.g. "DISABLE_EDITS").
void WritePacket(const core::String& path, const std::vector<FieldDesc>& fields, const Rows& rows,
                 const std::vector<std::string>& params = {});
void WriteDefaultPacket(const core::String& path);

std::string ReadText(const core::String& path);  // "" when the file is missing
bool Exists(const core::String& path);
void WriteText(const core::String& path, const std::string& bytes);

// The component as the form makes it: named ClientDataSet1, one stored
// index definition, the file name set, closed.
std::unique_ptr<data::TClientDataSet> NewDataSet(const core::String& fileName);

// Display texts of one field over every row of the controls' view.
std::vector<std::string> Column(const data::TDataSet& dataSet, const std::string& field);

// Points the loader at the library this build made.
void UseBuiltEngine();

// Runs `action` and returns "Class: message" of what it throws, or "" when
// it throws nothing.
template <typename F>
std::string Failure(F&& action) {
  try {
    action();
  } catch (const core::Exception& error) {
    return std::string(error.ClassName()) + ": " + error.Message().bytes();
  }
  return "";
}

// A data link that logs every announcement as a word, with the dataset's
// state where it matters, and can capture the file's bytes when it hears
// that the dataset turned inactive.
class RecordingLink : public data::TDataLink {
 public:
  std::vector<std::string> events;
  core::String watchFile;
  std::string fileAtInactive;
  // Editor text to write into `pendingField` at UpdateData, if set.
  data::TField* pendingField = nullptr;
  std::string pendingText;

  void Clear() { events.clear(); }

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override { events.push_back("changed"); }
  void DataSetScrolled(int distance) override {
    events.push_back("scrolled " + std::to_string(distance));
  }
  void RecordChanged(data::TField* field) override;
  void LayoutChanged() override { events.push_back("layout"); }
  void EditingChanged() override { events.push_back(Editing() ? "editing" : "not editing"); }
  void UpdateData() override;
};

// A RecordingLink attached to a dataset through a source of its own.
class AttachedLink : public RecordingLink {
 public:
  explicit AttachedLink(data::TClientDataSet& dataSet) {
    source_.SetDataSet(&dataSet);
    SetDataSource(&source_);
  }
  ~AttachedLink() override { SetDataSource(nullptr); }  // before the source goes
  AttachedLink(const AttachedLink&) = delete;
  AttachedLink& operator=(const AttachedLink&) = delete;

 private:
  data::TDataSource source_{nullptr};
};

// Every test starts with the built engine and its own temporary folder.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override { UseBuiltEngine(); }
  testing_support::TempFolder dir{"cds-data-test"};
};

}  // namespace datatest
