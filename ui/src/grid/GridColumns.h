#pragma once
// The grid's columns: one per visible field, in field order, rebuilt with
// default captions and widths at every open. The user may widen and move
// them; the next rebuild forgets that.

#include <QFontMetrics>
#include <vector>

#include "core/String.h"
#include "data/DataTypes.h"

namespace data {
class TDataSet;
class TField;
}  // namespace data

namespace ui::grid {

struct GridColumn {
  data::TField* field = nullptr;
  core::String caption;
  int width = 0;  // pixels
  data::TAlignment alignment = data::TAlignment::taLeftJustify;
};

class GridColumns {
 public:
  static constexpr int kMinWidth = 8;      // a column can be narrowed to this
  static constexpr int kClosedWidth = 64;  // the one blank column of the closed look
  static constexpr int kCellPadding = 4;   // text inset, both sides together

  // Default columns for the open `dataSet`: width is the display width in
  // characters of `cellFont`, at least the caption in `titleFont`.
  void Build(const data::TDataSet& dataSet, const QFontMetrics& cellFont,
             const QFontMetrics& titleFont);
  void Clear() { columns_.clear(); }

  int Count() const { return static_cast<int>(columns_.size()); }
  bool Empty() const { return columns_.empty(); }
  const GridColumn& At(int column) const { return columns_[column]; }

  void SetWidth(int column, int width);
  // Moves the column at `from` so that it ends up at index `to`.
  void Move(int from, int to);

  // Sum of the widths (plus one line per column when `lineWidth` > 0).
  int TotalWidth(int lineWidth) const;
  // Left edge of `column`, measured from the first column's left edge.
  int LeftOf(int column, int lineWidth) const;
  // Column under `x` (same measure), or -1 beyond the last one.
  int ColumnAt(int x, int lineWidth) const;

 private:
  std::vector<GridColumn> columns_;
};

}  // namespace ui::grid
