#include "ui/TForm.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "FormWindow.h"
#include "components/Reader.h"
#include "core/Exceptions.h"
#include "core/Messages.h"
#include "ui/Dispatch.h"
#include "ui/Registration.h"
#include "ui/TApplication.h"

namespace ui {

TForm::TForm(components::TComponent* owner) : TWinControl(owner) {
  window_ = new FormWindow(*this);
  client_ = window_->Client();
  SetWidget(window_);
  SetVisible(false);
  SetColor(clBtnFace);
  FontChanged();
}

TForm::~TForm() {
  MarkDestroying();
  window_->hide();
}

void TForm::ReadStoredLayout() {
  RegisterComponentClasses();
  core::String resource(ClassName());
  std::string upper = resource.bytes();
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  QFile file(QStringLiteral(":/layouts/") + QString::fromLatin1(upper.c_str()));
  if (!file.open(QIODevice::ReadOnly)) {
    throw core::EResNotFound(core::Format(core::messages::kResourceNotFound, upper.c_str()));
  }
  const QByteArray layout = file.readAll();
  DisableAlign();
  components::ReadComponent(*this, std::string_view(layout.constData(), layout.size()));
}

void TForm::Loaded() {
  TWinControl::Loaded();
  FontChanged();
  measuredTextHeight_ = QFontMetrics(Font().ToQFont()).height();
  if (scaled_ && textHeight_ > 0 && measuredTextHeight_ != textHeight_) {
    ScaleControls(measuredTextHeight_, textHeight_);
  }
  if (AlignDisabled()) {
    EnableAlign();
  } else {
    Realign();
  }
}

void TForm::SetCaption(const core::String& caption) {
  caption_ = caption;
  window_->setWindowTitle(QString::fromUtf8(core::ToUtf8(caption)));
}

void TForm::SetColor(TColor color) {
  color_ = color;
  QPalette palette = client_->palette();
  palette.setColor(QPalette::Window, ToQColor(color, QApplication::palette()));
  client_->setPalette(palette);
}

void TForm::FontChanged() { window_->setFont(Font().ToQFont()); }

void TForm::Show() {
  if (Showing()) return;
  Guarded([this] { DoShow(); });
  SetVisible(true);
  PlaceWidget();
  window_->show();
  window_->AdoptFrame();
  // A shown form is the active window, which puts the focus on its first
  // tab stop (WindowActivated).
  window_->raise();
  window_->activateWindow();
}

void TForm::DoShow() {
  if (onShow_) onShow_(this);
}

void TForm::Close() { window_->close(); }

bool TForm::Showing() const { return window_->isVisible(); }

QWidget* TForm::ClientWidget() const { return client_; }

QSize TForm::ClientSize() const { return window_->size(); }

void TForm::PlaceWidget() {
  // Left and Top place the outer frame; Width and Height are its size, so
  // the client area is what the window manager's frame leaves of them.
  const QSize extra = window_->FrameExtra();
  window_->move(Left(), Top());
  window_->resize(std::max(1, Width() - extra.width()), std::max(1, Height() - extra.height()));
}

void TForm::Realign() {
  if (AlignDisabled() || Destroying()) return;
  // Scroll bars appear only when the client area is smaller than the
  // controls need; a bar takes its width from the other direction.
  const QSize area = ClientSize();
  const QSize need = ControlsExtent();
  const int bar = window_->Scroller()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  bool vertical = area.height() < need.height();
  bool horizontal = area.width() < need.width();
  if (vertical && !horizontal) horizontal = area.width() - bar < need.width();
  if (horizontal && !vertical) vertical = area.height() - bar < need.height();
  QScrollArea* scroller = window_->Scroller();
  scroller->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  scroller->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
  const QSize view(area.width() - (vertical ? bar : 0), area.height() - (horizontal ? bar : 0));
  const QSize content(std::max(view.width(), need.width()), std::max(view.height(), need.height()));
  client_->resize(content);
  AlignControls(content);
}

void TForm::WindowResized() {
  if (!window_->isVisible()) return;
  const QRect frame = window_->frameGeometry();
  const QSize outer = window_->size() + window_->FrameExtra();
  if (outer.width() != Width() || outer.height() != Height() || frame.x() != Left() ||
      frame.y() != Top()) {
    TControl::StoreBounds(frame.x(), frame.y(), outer.width(), outer.height());
  }
  Realign();
}

void TForm::WindowClosed() {
  SetVisible(false);
  if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}

void TForm::WindowActivated() {
  QWidget* focused = QApplication::focusWidget();
  if (focused != nullptr && window_->isAncestorOf(focused)) return;
  // The form keeps its active control while another window (a message box)
  // is active: the focus goes back where it was. The first activation has
  // none yet, and gives the focus to the first tab stop.
  if (QWidget* last = LastFocusTarget()) {
    last->setFocus(Qt::ActiveWindowFocusReason);
    return;
  }
  TControl* first = nullptr;
  for (std::size_t i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->TabStop() && c->Visible() && c->Enabled() &&
        (first == nullptr || c->TabOrder() < first->TabOrder())) {
      first = c;
    }
  }
  if (first != nullptr) first->Widget()->setFocus(Qt::ActiveWindowFocusReason);
}

QWidget* TForm::LastFocusTarget() const {
  // Qt remembers the window's last focused widget; when it has gone out of
  // reach since (an editor hidden while the box was up), the control that
  // holds it takes the focus.
  QWidget* last = window_->focusWidget();
  if (last == nullptr || last == window_) return nullptr;
  for (std::size_t i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    QWidget* widget = c->Widget();
    if (widget != last && !widget->isAncestorOf(last)) continue;
    if (!widget->isVisible() || !widget->isEnabled()) return nullptr;
    const bool reachable =
        last->isVisible() && last->isEnabled() && last->focusPolicy() != Qt::NoFocus;
    return reachable ? last : widget;
  }
  return nullptr;
}

}  // namespace ui
