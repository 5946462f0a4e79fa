// Drawing the grid: only the rows that fit, each asked of the dataset.

#include <QPaintEvent>
#include <QPainter>

#include "data/TDataSet.h"
#include "data/TField.h"
#include "grid/BrowsingGlyphs.h"
#include "grid/GridText.h"
#include "grid/GridView.h"
#include "ui/Dispatch.h"

namespace ui::grid {

namespace {

// Every state other than editing and inserting shows the plain arrow.
const char* IndicatorGlyphName(data::TDataSetState state) {
  switch (state) {
    case data::TDataSetState::dsEdit:
      return "DBEDIT";
    case data::TDataSetState::dsInsert:
      return "DBINSERT";
    default:
      return "DBGARROW";
  }
}

// A fixed cell (title or indicator): button face with a raised edge.
void PaintFixedCell(QPainter& painter, const QRect& cell, const QPalette& palette) {
  // Only the light top and left edges are drawn here; the dark lines on the other sides come later
  // from PaintTitles and PaintLines.
  painter.fillRect(cell, palette.color(QPalette::Button));
  painter.setPen(palette.color(QPalette::Light));
  painter.drawLine(cell.topLeft(), cell.topRight());
  painter.drawLine(cell.topLeft(), cell.bottomLeft());
}

}  // namespace

void GridView::paintEvent(QPaintEvent* /*event*/) {
  Guarded([this] {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    // Rows come before titles because PaintTitles also draws the drop marker, which runs the full
    // height and would be covered by the rows.
    PaintRows(painter);
    PaintTitles(painter);
  });
}

void GridView::PaintTitles(QPainter& painter) {
  const QPalette& pal = palette();
  const int height = TitleHeight();
  PaintFixedCell(painter, QRect(0, 0, kIndicatorWidth, height), pal);
  painter.setFont(TitleFont());
  const int count = std::max(1, columns_.Count());  // closed: one blank title
  for (int column = 0; column < count; ++column) {
    QRect cell = TitleRect(column);
    if (cell.right() < DataLeft()) continue;
    if (cell.left() > viewport()->width()) break;
    // Cut at the indicator, which is already painted and would otherwise be drawn over.
    cell.setLeft(std::max(cell.left(), DataLeft()));
    PaintFixedCell(painter, cell, pal);
    if (!columns_.Empty()) {
      painter.setPen(pal.color(QPalette::ButtonText));
      // The caption is laid out in the cut cell, so a title scrolled halfway under the indicator
      // still shows the beginning of its caption. Cell texts in PaintRows instead slide under with
      // their column.
      const QRect text = TitleRect(column).adjusted(2, 0, -2, 0).intersected(cell);
      painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                       ToQString(columns_.At(column).caption));
    }
  }
  // Lines of the title row.
  painter.setPen(pal.color(QPalette::Dark));
  // TotalWidth(0) leaves the lines out because they are added here, which also covers the one
  // blank column. With columns of 50 and 70, one-pixel lines and no scrolling, the row ends at
  // DataLeft() + 122.
  const int right = DataLeft() + count * kLineWidth +
                    (columns_.Empty() ? GridColumns::kClosedWidth : columns_.TotalWidth(0)) -
                    hOffset_;
  // Scrolled far enough, `right` can fall left of the indicator's edge; the line still has to span
  // the indicator.
  painter.drawLine(0, height, std::max(right, kIndicatorWidth), height);
  painter.drawLine(kIndicatorWidth, 0, kIndicatorWidth, height);
  for (int column = 0; column < count; ++column) {
    // QRect::right() is the last pixel inside the cell, so the line lies one further on.
    const int x = TitleRect(column).right() + 1;
    if (x >= DataLeft()) painter.drawLine(x, 0, x, height);
  }
  if (drag_ == Drag::kMoving && dropTarget_ >= 0) {
    const QRect target = TitleRect(dropTarget_);
    // The marker shows where the column will land. Moved to the right, it ends up after the
    // target, so the target's right edge is marked; moved to the left, it ends up before it.
    // Dragging column 0 onto column 2 marks the right of column 2.
    const int x = dropTarget_ > dragColumn_ ? target.right() : target.left();
    painter.fillRect(QRect(x - 1, 0, 3, viewport()->height()), pal.color(QPalette::Highlight));
  }
}

void GridView::PaintRows(QPainter& painter) {
  const QPalette& pal = palette();
  data::TDataSet* dataSet = OpenDataSet();
  const int count = RowCount();
  const int current = CurrentRow();
  const int visibleRows = RowCapacity() + 1;  // the last one may be cut off
  // Closed, or open without records: one blank row.
  const int rows = std::max(1, std::min(visibleRows, count - topRow_));
  const int columnCount = std::max(1, columns_.Count());
  const bool focused = hasFocus();
  painter.setFont(font());
  for (int i = 0; i < rows; ++i) {
    const int row = topRow_ + i;
    // False only for the blank row, which gets its background, indicator and lines but no text or
    // highlight.
    const bool hasRecord = row < count;
    const QRect rowRect = CellRect(row, 0);
    if (rowRect.top() > viewport()->height()) break;
    const QRect indicator(0, rowRect.top(), kIndicatorWidth, rowRect.height());
    PaintFixedCell(painter, indicator, pal);
    // An open dataset without records has its glyph in the blank row; a closed one has none.
    if (dataSet != nullptr && (row == current || (count == 0 && i == 0))) {
      PaintIndicator(painter, indicator);
    }
    for (int column = 0; column < columnCount; ++column) {
      QRect cell = CellRect(row, column);
      // Columns run from left to right, so those hidden under the indicator are skipped, and the
      // first one past the right side ends the row.
      if (cell.right() < DataLeft()) continue;
      if (cell.left() > viewport()->width()) break;
      // The highlight needs the focus on the grid itself and leaves out the cell the editor
      // covers.
      const bool selected = hasRecord && row == current && column == currentColumn_ && focused &&
                            !(EditorShown() && editorColumn_ == column);
      // The part of the cell to the right of the indicator, which has already been painted for
      // this row. The generous width does no harm, as drawing stops at the viewport.
      const QRect visible =
          cell.intersected(QRect(DataLeft(), cell.top(), viewport()->width(), cell.height()));
      if (selected) painter.fillRect(visible, pal.color(QPalette::Highlight));
      if (!hasRecord || columns_.Empty()) continue;
      const GridColumn& col = columns_.At(column);
      const QRect textRect = cell.adjusted(2, 0, -2, 0);
      const QString text = ToQString(CellText(row, column));
      Qt::Alignment align = col.alignment == data::TAlignment::taRightJustify ? Qt::AlignRight
                            : col.alignment == data::TAlignment::taCenter     ? Qt::AlignHCenter
                                                                              : Qt::AlignLeft;
      // A text wider than its cell keeps its beginning in view: a number
      // clipped on the left would read as another number.
      if (painter.fontMetrics().horizontalAdvance(text) > textRect.width()) align = Qt::AlignLeft;
      painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
      // The text rectangle stays uncut so that the text scrolls with its column; the clip keeps it
      // off the indicator.
      painter.setClipRect(visible);
      painter.drawText(textRect, align | Qt::AlignVCenter, text);
      // Left on, the clip would swallow the next cell's highlight and the next row's indicator.
      painter.setClipping(false);
    }
  }
  // Lines go last, over the finished cells.
  PaintLines(painter, rows);
}

// Needs an open dataset, which PaintRows checks before calling. The glyph is centred: one 11
// pixels high in a cell of 17 starts 3 pixels down.
void GridView::PaintIndicator(QPainter& painter, const QRect& cell) {
  const QPixmap glyph = BrowsingGlyph(IndicatorGlyphName(OpenDataSet()->State()));
  const QPoint at(cell.left() + (cell.width() - glyph.width()) / 2,
                  cell.top() + (cell.height() - glyph.height()) / 2);
  painter.drawPixmap(at, glyph);
}

void GridView::PaintLines(QPainter& painter, int rowsDrawn) {
  const QPalette& pal = palette();
  const int columnCount = std::max(1, columns_.Count());
  const int top = TitleHeight() + kLineWidth;
  // The last row's own line: three rows of 17 with one-pixel lines end at top + 3 * 18 - 1 = top +
  // 53, which is also the y of the last row line below.
  const int bottom = top + rowsDrawn * (RowHeight() + kLineWidth) - kLineWidth;
  // topRow_ stands in for any row here, as only the horizontal position is used.
  const int right = CellRect(topRow_, columnCount - 1).right() + 1;
  // Indicator column: its own dark edge.
  painter.setPen(pal.color(QPalette::Dark));
  // The indicator's lines are drawn before the clip is set, since it would cut them away.
  painter.drawLine(kIndicatorWidth, top, kIndicatorWidth, bottom);
  for (int i = 0; i < rowsDrawn; ++i) {
    const int y = top + i * (RowHeight() + kLineWidth) + RowHeight();
    painter.drawLine(0, y, kIndicatorWidth, y);
  }
  // Lines of columns scrolled under the indicator are clipped off here, so the loops need no check
  // like the one in PaintTitles.
  painter.setClipRect(QRect(DataLeft(), top, viewport()->width(), viewport()->height()));
  painter.setPen(pal.color(QPalette::Mid));
  for (int column = 0; column < columnCount; ++column) {  // column lines
    const int x = CellRect(topRow_, column).right() + 1;
    painter.drawLine(x, top, x, bottom);
  }
  for (int i = 0; i < rowsDrawn; ++i) {  // row lines
    const int y = top + i * (RowHeight() + kLineWidth) + RowHeight();
    painter.drawLine(DataLeft(), y, right, y);
  }
  painter.setClipping(false);
}

}  // namespace ui::grid
