/*
 * Holds the grid's columns in display order and turns them into pixel positions. Build fills the
 * list, SetWidth and Move change it in place, and the measuring methods add up the widths at each
 * call, so no stored position can go stale. Positions are unscrolled and count from the first
 * column's left edge.
 */
#include "grid/GridColumns.h"

#include <algorithm>

#include "data/TDataSet.h"
#include "data/TField.h"
#include "grid/GridText.h"

namespace ui::grid {

void GridColumns::Build(const data::TDataSet& dataSet, const QFontMetrics& cellFont,
                        const QFontMetrics& titleFont) {
  columns_.clear();
  const int charWidth = cellFont.horizontalAdvance(QLatin1Char('0'));
  for (int i = 0; i < dataSet.FieldCount(); ++i) {
    data::TField& field = dataSet.Fields(i);
    if (!field.Visible()) continue;
    GridColumn column;
    column.field = &field;
    column.caption = field.DisplayName();
    column.alignment = field.Alignment();
    // With digits 7 pixels wide, a display width of 10 needs 10 * 7 + 4 = 74; a caption of 90
    // needs 94 and wins.
    const int byContent = std::max(field.DisplayWidth(), 0) * charWidth + kCellPadding;
    const int byCaption = titleFont.horizontalAdvance(ToQString(column.caption)) + kCellPadding;
    column.width = std::max({byContent, byCaption, kMinWidth});
    columns_.push_back(std::move(column));
  }
}

void GridColumns::SetWidth(int column, int width) {
  columns_[column].width = std::max(width, kMinWidth);
}

void GridColumns::Move(int from, int to) {
  if (from == to) return;
  GridColumn moved = std::move(columns_[from]);
  // The erase comes first, so `to` is the final index: moving 0 to 2 in A B C gives B C, then B C
  // A.
  columns_.erase(columns_.begin() + from);
  columns_.insert(columns_.begin() + to, std::move(moved));
}

int GridColumns::TotalWidth(int lineWidth) const { return LeftOf(Count(), lineWidth); }

int GridColumns::LeftOf(int column, int lineWidth) const {
  int x = 0;
  for (int i = 0; i < column; ++i) x += columns_[i].width + lineWidth;
  return x;
}

int GridColumns::ColumnAt(int x, int lineWidth) const {
  if (x < 0) return -1;
  int left = 0;
  for (int i = 0; i < Count(); ++i) {
    // The line after a column counts as part of that column.
    left += columns_[i].width + lineWidth;
    if (x < left) return i;
  }
  return -1;
}

}  // namespace ui::grid
