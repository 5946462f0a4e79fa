#include "grid/GridView.h"

#include <QAccessible>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "SpokenTexts.h"
#include "StatusNotice.h"
#include "data/TDataSet.h"
#include "data/TField.h"
#include "grid/GridAccessible.h"
#include "grid/InplaceEditor.h"
#include "ui/Dispatch.h"

namespace ui::grid {

GridView::GridView(QWidget* parent) : QAbstractScrollArea(parent), link_(*this) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  editor_ = new InplaceEditor(*this);
  editor_->hide();
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { OnVerticalAction(action); });
  connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this,
          [this](int value) { OnHorizontalValue(value); });
  InstallGridAccessibility();
  TakeTitleFont();
  SyncScrollBars();
}

GridView::~GridView() {
  // No announcement may reach a half-destroyed view.
  link_.SetDataSource(nullptr);
}

data::TDataSet* GridView::OpenDataSet() const { return link_.Active() ? link_.DataSet() : nullptr; }

// ---- Geometry --------------------------------------------------------------

void GridView::SetTitleFontSource(std::function<QFont()> source) {
  titleFontSource_ = std::move(source);
  TakeTitleFont();
}

void GridView::TakeTitleFont() {
  titleFont_ = titleFontSource_ ? titleFontSource_() : font();
  titleHeight_ = QFontMetrics(titleFont_).height() + 4;
}

int GridView::RowHeight() const { return fontMetrics().height() + 4; }

int GridView::DataLeft() const { return kIndicatorWidth + kLineWidth; }

int GridView::RowCount() const {
  data::TDataSet* dataSet = OpenDataSet();
  return dataSet ? dataSet->ViewRowCount() : 0;
}

int GridView::CurrentRow() const {
  data::TDataSet* dataSet = OpenDataSet();
  return dataSet ? dataSet->ViewCurrentRow() : -1;
}

int GridView::RowCapacity() const {
  const int space = viewport()->height() - TitleHeight() - kLineWidth;
  return std::max(1, space / (RowHeight() + kLineWidth));
}

QRect GridView::CellRect(int row, int column) const {
  const int y = TitleHeight() + kLineWidth + (row - topRow_) * (RowHeight() + kLineWidth);
  const int x = DataLeft() + columns_.LeftOf(column, kLineWidth) - hOffset_;
  const int width = columns_.Empty() ? GridColumns::kClosedWidth : columns_.At(column).width;
  return QRect(x, y, width, RowHeight());
}

int GridView::RowsOnScreen() const {
  const int space = viewport()->height() - TitleHeight() - kLineWidth;
  const int step = RowHeight() + kLineWidth;
  return std::max(1, (space + step - 1) / step);
}

QRect GridView::IndicatorRect(int row) const {
  const QRect cell = CellRect(row, 0);
  return QRect(0, cell.y(), kIndicatorWidth, cell.height());
}

QRect GridView::TitleRect(int column) const {
  QRect cell = CellRect(topRow_, column);
  return QRect(cell.x(), 0, cell.width(), TitleHeight());
}

core::String GridView::CellText(int row, int column) const {
  if (OpenDataSet() == nullptr || column < 0 || column >= columns_.Count()) return {};
  if (row < 0 || row >= RowCount()) return {};
  const data::TField& field = *columns_.At(column).field;
  return row == CurrentRow() ? field.DisplayText() : field.DisplayTextAt(row);
}

// ---- Announcements ---------------------------------------------------------

void GridView::ActiveChanged() {
  HideEditor();
  drag_ = Drag::kNone;
  if (OpenDataSet() != nullptr) {
    RebuildColumns();
  } else {
    columns_.Clear();
  }
  ResetPosition();
  Changed();
  NotifyGridReset(*this);
  rowsSeen_ = RowCount();
  insertingSeen_ = false;
  pendingChange_ = nullptr;
}

void GridView::LayoutChanged() {
  HideEditor();
  RebuildColumns();
  ResetPosition();
  Changed();
  NotifyGridReset(*this);
}

void GridView::DataSetChanged() {
  if (EditorShown() && !link_.Editing()) HideEditor();
  KeepCurrentRowVisible();
  if (EditorShown() && !editorModified_) ReloadEditorText();
  Changed();
  NotifyGridReset(*this);
  NoteRecordChange();
}

void GridView::NoteRecordChange() {
  data::TDataSet* dataSet = OpenDataSet();
  const int rows = RowCount();
  const bool inserting = dataSet != nullptr && dataSet->State() == data::TDataSetState::dsInsert;
  const char* change = nullptr;
  if (rows == rowsSeen_ + 1 && inserting) {
    change = spoken::kRecordInserted;
  } else if (rows == rowsSeen_ - 1) {
    change = insertingSeen_ && !inserting ? spoken::kInsertCancelled : spoken::kRecordDeleted;
  }
  rowsSeen_ = rows;
  insertingSeen_ = inserting;
  if (change == nullptr || !QAccessible::isActive()) return;
  // The form's focus, not the application's: a confirmation box may still
  // hold that while the delete it asked for runs.
  QWidget* holder = window()->focusWidget();
  if (holder != this && (holder == nullptr || !isAncestorOf(holder))) return;
  // One operation may reset the grid twice (a new record dropped for
  // another): what is told is what it ended with, once it has returned.
  const bool queued = pendingChange_ != nullptr;
  pendingChange_ = change;
  if (!queued) {
    QMetaObject::invokeMethod(
        this, [this] { Guarded([this] { TellRecordChange(); }); }, Qt::QueuedConnection);
  }
}

void GridView::TellRecordChange() {
  const char* change = std::exchange(pendingChange_, nullptr);
  if (change == nullptr) return;
  // The reset took away the cell the reader was on; the record in its row
  // is another one now, so the cell tells its row again.
  rowTold_ = -1;
  NotifyCurrentCell(*this);
  Announce(*this, Spoken(change));
}

void GridView::DataSetScrolled(int /*distance*/) {
  hintPending_ = false;
  if (EditorShown() && !link_.Editing()) HideEditor();
  if (EditorShown()) {
    ReloadEditorText();
    RenewEditorAccessible(*this);  // it now edits another record's cell
  }
  KeepCurrentRowVisible();
  Changed();
  NotifyCurrentCell(*this);
}

void GridView::RecordChanged(data::TField* /*field*/) {
  if (EditorShown() && !editorModified_) ReloadEditorText();
  viewport()->update();
}

void GridView::EditingChanged() {
  if (!link_.Editing()) HideEditor();
  viewport()->update();
}

void GridView::UpdateData() { WriteEditorToField(); }

// ---- Position --------------------------------------------------------------

void GridView::RebuildColumns() {
  columns_.Clear();
  if (data::TDataSet* dataSet = OpenDataSet()) {
    columns_.Build(*dataSet, fontMetrics(), QFontMetrics(TitleFont()));
  }
}

void GridView::ResetPosition() {
  currentColumn_ = 0;
  hOffset_ = 0;
  topRow_ = 0;
  KeepCurrentRowVisible();
}

void GridView::FontsChanged() {
  TakeTitleFont();
  if (OpenDataSet() == nullptr) {
    Changed();
    return;
  }
  HideEditor();
  RebuildColumns();
  currentColumn_ = std::min(currentColumn_, std::max(0, columns_.Count() - 1));
  KeepCurrentRowVisible();
  Changed();
}

void GridView::KeepCurrentRowVisible() {
  const int count = RowCount();
  const int capacity = RowCapacity();
  topRow_ = std::clamp(topRow_, 0, std::max(0, count - capacity));
  const int current = CurrentRow();
  if (current < 0) return;
  if (current < topRow_) topRow_ = current;
  if (current >= topRow_ + capacity) topRow_ = current - capacity + 1;
}

void GridView::KeepCurrentColumnVisible() {
  if (columns_.Empty()) return;
  const int left = columns_.LeftOf(currentColumn_, kLineWidth);
  const int right = left + columns_.At(currentColumn_).width;
  const int visible = std::max(0, viewport()->width() - DataLeft());
  if (left < hOffset_) {
    hOffset_ = left;
  } else if (right > hOffset_ + visible) {
    hOffset_ = std::min(left, right - visible);
  }
}

void GridView::SyncScrollBars() {
  // No signal blocker here: the scroll area shows or hides its bars when it
  // hears rangeChanged. The vertical bar moves records only on user actions,
  // and the horizontal value handler just takes the offset it is given.
  QScrollBar* vertical = verticalScrollBar();
  const int count = RowCount();
  vertical->setRange(0, std::max(0, count - 1));
  vertical->setPageStep(RowCapacity());
  vertical->setSingleStep(1);
  vertical->setValue(std::max(0, CurrentRow()));

  QScrollBar* horizontal = horizontalScrollBar();
  const int visible = std::max(0, viewport()->width() - DataLeft());
  const int total = columns_.TotalWidth(kLineWidth);
  horizontal->setRange(0, std::max(0, total - visible));
  horizontal->setPageStep(std::max(1, visible));
  horizontal->setSingleStep(8);
  hOffset_ = std::clamp(hOffset_, 0, horizontal->maximum());
  horizontal->setValue(hOffset_);
}

void GridView::Changed() {
  SyncScrollBars();
  PlaceEditor();
  viewport()->update();
}

void GridView::OnVerticalAction(int /*action*/) {
  Guarded([this] {
    data::TDataSet* dataSet = OpenDataSet();
    if (dataSet == nullptr || dataSet->ViewRowCount() == 0) return;
    const int last = dataSet->ViewRowCount() - 1;
    MoveToRow(std::clamp(verticalScrollBar()->sliderPosition(), 0, last));
  });
  // Whatever happened (a refused post included), the bar shows the record.
  const QSignalBlocker block(verticalScrollBar());
  verticalScrollBar()->setSliderPosition(std::max(0, CurrentRow()));
}

void GridView::OnHorizontalValue(int value) {
  Guarded([this, value] {
    hOffset_ = value;
    PlaceEditor();
    viewport()->update();
  });
}

void GridView::scrollContentsBy(int /*dx*/, int /*dy*/) {
  // The view draws from its own offsets; nothing is blitted.
}

void GridView::resizeEvent(QResizeEvent* event) {
  Guarded([this, event] {
    QAbstractScrollArea::resizeEvent(event);
    KeepCurrentRowVisible();
    Changed();
  });
}

void GridView::SelectCell(int row, int column) {
  data::TDataSet* dataSet = OpenDataSet();
  if (dataSet == nullptr || row < 0 || row >= dataSet->ViewRowCount()) return;
  MoveToRow(row);
  if (column >= 0 && column < columns_.Count() && column != currentColumn_) MoveColumn(column);
}

void GridView::MoveToRow(int row) {
  data::TDataSet* dataSet = OpenDataSet();
  const int anchor = dataSet->ViewCurrentRow();
  if (row == anchor) return;
  if (!link_.Editing()) return dataSet->MoveToViewRow(row);
  // Leaving the edited or new record posts or drops it first, and that
  // shifts the rows below it (an ordered dataset may also place a posted
  // record elsewhere): find the clicked record's row afterwards.
  const bool inserting = dataSet->State() == data::TDataSetState::dsInsert;
  const bool posting = RecordModified();
  posting ? dataSet->Post() : dataSet->Cancel();
  int target = row > anchor ? row - 1 : row;  // without the record that was edited
  if (posting || !inserting) {
    const int placed = dataSet->ViewCurrentRow();  // where that record is now
    if (placed >= 0 && target >= placed) ++target;
  }
  dataSet->MoveToViewRow(target);
}

}  // namespace ui::grid
