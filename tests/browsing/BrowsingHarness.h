#pragma once
// Shared helpers of the browsing-control tests: dataset files written into a
// fresh temporary folder, message boxes answered and recorded instead of
// shown, and looks at the grid through its accessible table and its pixels.

#include <QAbstractScrollArea>
#include <QImage>
#include <QTemporaryDir>
#include <deque>
#include <string>
#include <vector>

#include "core/String.h"
#include "data/DataTypes.h"
#include "ui/MessageBoxes.h"
#include "ui/TDBNavigator.h"

class QAccessibleInterface;
class QLineEdit;

namespace data {
class TClientDataSet;
}
namespace ui {
class TDBGrid;
}

namespace browsing_test {

struct FieldSpec {
  const char* name;
  data::TFieldType type;
  int size = 0;
  const char* label = nullptr;  // stored field property "label"
  bool hidden = false;          // stored field property "visible" false
};

// One record: the text of each field, in field order ("" leaves it null).
using Row = std::vector<std::string>;

struct FileSpec {
  std::vector<FieldSpec> fields;
  std::vector<Row> rows;
  std::vector<const char*> trueParams;  // dataset-level parameters set to true
};

// The usual data: t1 (integer), name (string), price (float); t1 out of order.
FileSpec SampleFile(int records = 5);

// Writes `fileSpec` as a dataset file at `path` with its changes merged (the
// engine then reports no logged change after loading it).
void WriteDataSetFile(const core::String& path, const FileSpec& fileSpec);

// The field texts of record `recNo` (1-based, default order) in the file.
std::vector<std::string> ReadRecordFromFile(const core::String& path, int recNo);

// Records every message box and answers from a queue (OK when empty).
class BoxRecorder {
 public:
  BoxRecorder();
  ~BoxRecorder();
  void Answer(ui::TMsgResult result) { answers_.push_back(result); }
  const std::vector<ui::MessageBoxRequest>& Boxes() const { return boxes_; }
  std::vector<std::string> Texts() const;
  void Clear() { boxes_.clear(); }

 private:
  std::vector<ui::MessageBoxRequest> boxes_;
  std::deque<ui::TMsgResult> answers_;
};

// The grid as a screen reader sees it.
QAccessibleInterface* GridTable(ui::TDBGrid& grid);
std::string CellText(ui::TDBGrid& grid, int row, int column);
// The rows' texts of one column, top to bottom.
std::vector<std::string> ColumnTexts(ui::TDBGrid& grid, int column);
QAbstractScrollArea& GridArea(ui::TDBGrid& grid);
// A cell's rectangle in the viewport's coordinates.
QRect CellRectInViewport(ui::TDBGrid& grid, int row, int column);
QRect TitleRectInViewport(ui::TDBGrid& grid, int column);
QImage GrabViewport(ui::TDBGrid& grid);
// Which indicator glyph the indicator cell of `row` shows: "DBGARROW",
// "DBEDIT", "DBINSERT", or "" for none.
std::string IndicatorGlyphAt(ui::TDBGrid& grid, int row);
// True when `image` contains a pixel of the text colour (ink).
bool HasInk(const QImage& image, const QRect& area);
QLineEdit* GridEditor(ui::TDBGrid& grid);

// The ten buttons' enabled states as a string of '1' and '0', First first.
std::string EnabledPattern(const ui::TDBNavigator& navigator);

}  // namespace browsing_test
