/*
 * Builds dataset files for the tests, catches the message boxes raised meanwhile, and reads a grid
 * back as its user would meet it. A FileSpec goes through WriteDataSetFile onto disk, and
 * ReadRecordFromFile later opens that file with a dataset of its own to see what was saved. The
 * grid helpers start from the accessible table: its cell rectangles, turned into viewport
 * coordinates, tell the pixel helpers where to look in a grabbed image.
 */
#include "BrowsingHarness.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPixmap>
#include <QtTest>

#include "data/TClientDataSet.h"
#include "data/TField.h"
#include "ui/TDBGrid.h"

namespace browsing_test {

FileSpec SampleFile(int records) {
  FileSpec fileSpec;
  fileSpec.fields = {{"t1", data::TFieldType::ftInteger},
                     {"name", data::TFieldType::ftString, 20},
                     {"price", data::TFieldType::ftFloat}};
  // t1 is a shuffle of 1..records (7 is prime to every count the tests use),
  // so neither the file's order nor the order of the texts is that of t1.
  for (int i = 0; i < records; ++i) {
    // Five records get t1 1, 3, 5, 2, 4 beside the names n1 to n5. With 0 records the loop body
    // does not run, so nothing is divided by zero.
    const int t1 = i * 7 % records + 1;
    fileSpec.rows.push_back(
        {std::to_string(t1), "n" + std::to_string(i + 1), std::to_string(i) + ".5"});
  }
  return fileSpec;
}

void WriteDataSetFile(const core::String& path, const FileSpec& fileSpec) {
  data::TClientDataSet dataSet(nullptr);
  for (const FieldSpec& field : fileSpec.fields) {
    dataSet.FieldDefs().Add(field.name, field.type, field.size);
  }
  dataSet.CreateDataSet();
  for (const Row& row : fileSpec.rows) {
    dataSet.Append();
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!row[i].empty()) dataSet.Fields(static_cast<int>(i)).SetText(row[i]);
    }
    dataSet.Post();
  }
  for (std::size_t i = 0; i < fileSpec.fields.size(); ++i) {
    data::TClientDataSet::ParamValue value;
    if (fileSpec.fields[i].label != nullptr) {
      value.kind = data::TClientDataSet::ParamValue::kText;
      value.text = fileSpec.fields[i].label;
      dataSet.SetFieldProperty(static_cast<int>(i), "label", value);
    }
    if (fileSpec.fields[i].hidden) {
      // A fresh value, so that a label text set above does not travel along with the integer.
      value = {};
      value.kind = data::TClientDataSet::ParamValue::kInteger;
      value.integer = 0;
      dataSet.SetFieldProperty(static_cast<int>(i), "visible", value);
    }
  }
  for (const char* name : fileSpec.trueParams) {
    data::TClientDataSet::ParamValue value;
    value.kind = data::TClientDataSet::ParamValue::kInteger;
    value.integer = 1;
    dataSet.SetOptionalParam(name, value);
  }
  // The merge has to follow the last Post and precede the save, or the appended records would go
  // into the file as logged changes.
  dataSet.MergeChangeLog();
  dataSet.SaveToFile(path);
  dataSet.Close();
}

std::vector<std::string> ReadRecordFromFile(const core::String& path, int recNo) {
  // A reader: it reads beside the form, which holds the file, and never
  // writes it.
  data::TClientDataSet dataSet(nullptr);
  dataSet.SetFileUse(data::FileUse::kRead);
  dataSet.SetFileName(path);
  dataSet.Open();
  // Opening leaves the dataset on its first record, so record 1 moves by 0 and record 3 by 2.
  dataSet.MoveBy(recNo - 1);
  std::vector<std::string> texts;
  for (int i = 0; i < dataSet.FieldCount(); ++i) texts.push_back(dataSet.Fields(i).Text().bytes());
  dataSet.Close();
  return texts;
}

BoxRecorder::BoxRecorder() {
  // The callback keeps `this`, so the recorder must stay where it was built. A box is stored
  // before it is answered, and queued answers are used up in the order they were given.
  ui::SetMessageBoxInterceptor([this](const ui::MessageBoxRequest& request) {
    boxes_.push_back(request);
    if (answers_.empty()) return ui::TMsgResult::Ok;
    const ui::TMsgResult answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

// A box shown later would otherwise call into a destroyed recorder. This clears the interceptor
// and does not bring back an earlier one, so recorders must not overlap.
BoxRecorder::~BoxRecorder() { ui::SetMessageBoxInterceptor(nullptr); }

std::vector<std::string> BoxRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes_) texts.push_back(box.text.bytes());
  return texts;
}

QAccessibleInterface* GridTable(ui::TDBGrid& grid) {
  return QAccessible::queryAccessibleInterface(grid.Widget());
}

// A missing cell gives a marker text, which keeps it apart from a cell that is there but empty.
std::string CellText(ui::TDBGrid& grid, int row, int column) {
  QAccessibleInterface* cell = GridTable(grid)->tableInterface()->cellAt(row, column);
  return cell ? cell->text(QAccessible::Name).toStdString() : std::string("<no cell>");
}

std::vector<std::string> ColumnTexts(ui::TDBGrid& grid, int column) {
  std::vector<std::string> texts;
  const int rows = GridTable(grid)->tableInterface()->rowCount();
  for (int row = 0; row < rows; ++row) texts.push_back(CellText(grid, row, column));
  return texts;
}

QAbstractScrollArea& GridArea(ui::TDBGrid& grid) {
  return *qobject_cast<QAbstractScrollArea*>(grid.Widget());
}

namespace {

// Accessible rectangles are in screen coordinates. Only the corner needs mapping, as the size is
// the same in both systems.
QRect ToViewport(ui::TDBGrid& grid, QAccessibleInterface* cell) {
  if (cell == nullptr) return {};
  const QRect global = cell->rect();
  return QRect(GridArea(grid).viewport()->mapFromGlobal(global.topLeft()), global.size());
}

}  // namespace

QRect CellRectInViewport(ui::TDBGrid& grid, int row, int column) {
  return ToViewport(grid, GridTable(grid)->tableInterface()->cellAt(row, column));
}

// The title is reached through the cell below it in row 0, so a grid without rows gives an empty
// rectangle.
QRect TitleRectInViewport(ui::TDBGrid& grid, int column) {
  QAccessibleInterface* cell = GridTable(grid)->tableInterface()->cellAt(0, column);
  if (cell == nullptr) return {};
  const QList<QAccessibleInterface*> headers = cell->tableCellInterface()->columnHeaderCells();
  return headers.isEmpty() ? QRect() : ToViewport(grid, headers.first());
}

// RGB32 pixels read back with alpha 0xFF, which lets GlyphAt compare whole pixel values with
// opaque colours.
QImage GrabViewport(ui::TDBGrid& grid) {
  return GridArea(grid).viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

// The glyph's opaque pixels must match and its transparent ones must show
// the background, so one glyph never passes for another.
bool GlyphAt(const QImage& image, const QImage& glyph, int x0, int y0, QRgb background) {
  for (int y = 0; y < glyph.height(); ++y) {
    for (int x = 0; x < glyph.width(); ++x) {
      const QRgb want = glyph.pixel(x, y);
      const QRgb got = image.pixel(x0 + x, y0 + y);
      if (qAlpha(want) == 0 ? got != background : got != (want | 0xFF000000u)) return false;
    }
  }
  return true;
}

}  // namespace

std::string IndicatorGlyphAt(ui::TDBGrid& grid, int row) {
  const QRect cell = CellRectInViewport(grid, row, 0);
  const QImage image = GrabViewport(grid);
  // The strip left of the first column: a cell starting at x 12 gives x 0 to 10. Each position
  // where a glyph fits whole is tried, so the test does not depend on its exact place.
  const QRect indicator(0, cell.top(), cell.left() - 1, cell.height());
  const QRgb background = grid.Widget()->palette().color(QPalette::Button).rgb();
  for (const char* name : {"DBGARROW", "DBEDIT", "DBINSERT"}) {
    const QImage glyph =
        QPixmap(QString(":/browsing/") + name).toImage().convertToFormat(QImage::Format_ARGB32);
    if (glyph.isNull()) continue;
    // QRect::bottom() and right() are the last pixels inside, hence the + 1.
    for (int y = indicator.top(); y + glyph.height() <= indicator.bottom() + 1; ++y) {
      for (int x = indicator.left(); x + glyph.width() <= indicator.right() + 1; ++x) {
        if (GlyphAt(image, glyph, x, y, background)) return name;
      }
    }
  }
  return "";
}

// Only pure black counts, so the greys of smoothed letter edges do not. The area is clipped to the
// image first, which keeps pixel() within bounds.
bool HasInk(const QImage& image, const QRect& area) {
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if ((image.pixel(x, y) & 0xFFFFFFu) == 0) return true;  // black: text or glyph ink
    }
  }
  return false;
}

QLineEdit* GridEditor(ui::TDBGrid& grid) { return grid.Widget()->findChild<QLineEdit*>(); }

std::string EnabledPattern(const ui::TDBNavigator& navigator) {
  std::string pattern;
  for (int i = 0; i < ui::kNavigateButtonCount; ++i) {
    pattern += navigator.ButtonEnabled(static_cast<ui::TNavigateBtn>(i)) ? '1' : '0';
  }
  return pattern;
}

}  // namespace browsing_test
