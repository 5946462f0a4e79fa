/*
 * Draws a one-line caption in a raised frame and makes it readable to assistive technology. A new
 * caption goes from the control to its widget, which repaints and reports the change; the
 * accessible object reads the text back from the widget whenever it is asked. Spoken open times
 * take a separate path through the notice and leave the caption alone.
 */
#include "ui/TPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QPainter>
#include <algorithm>
#include <utility>

#include "ReadOnlyAccessibleText.h"
#include "SpokenOpenTime.h"
#include "StatusNotice.h"
#include "core/String.h"
#include "ui/Colors.h"

namespace ui {
namespace {

class PanelWidget : public QFrame {
 public:
  PanelWidget() : notice_(new StatusNotice(*this)) {
    setAutoFillBackground(true);
    // The id is kept because the notice reports no QObject, so Qt cannot tie its life to the
    // panel; the destructor has to delete it by this id.
    noticeId_ = QAccessible::registerAccessibleInterface(notice_);
  }
  ~PanelWidget() override { QAccessible::deleteAccessibleInterface(noticeId_); }

  const QString& Text() const { return text_; }
  void SetText(QString text) {
    // The new text is in place before the events go out, so a reader that asks at once gets it;
    // the old text is kept for the update event, which carries both.
    const QString old = std::exchange(text_, std::move(text));
    update();
    // The panel's own name and text change for whoever reads the panel;
    // what is spoken wherever the focus is goes through the notice (Say).
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleTextUpdateEvent replaced(this, 0, old, text_);
    QAccessible::updateAccessibility(&replaced);
  }
  StatusNotice* Notice() const { return notice_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect r = rect();
    // Raised bevel of width 1: light top and left edges, dark bottom and right.
    painter.setPen(ToQColor(clBtnHighlight, palette()));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the light edges, so the two corners they share end up dark.
    painter.setPen(ToQColor(clBtnShadow, palette()));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (text_.isEmpty()) return;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(r.adjusted(1, 1, -1, -1), Qt::AlignCenter | Qt::TextSingleLine, text_);
  }

 private:
  QString text_;
  StatusNotice* notice_;  // owned by Qt's accessibility cache
  QAccessible::Id noticeId_ = 0;
};

// Screen readers read the caption as the panel's name, value and text;
// the panel's one child is its notice.
class PanelAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
 public:
  explicit PanelAccessible(PanelWidget* panel) : QAccessibleWidget(panel, QAccessible::StatusBar) {}
  // This count, child and indexOfChild must agree: the notice is child 0 and there is no other.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? Panel().Notice() : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child == Panel().Notice() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name || t == QAccessible::Value) return Caption();
    return QAccessibleWidget::text(t);
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters because the result is a void pointer: the text interface is a second base,
    // and its address differs from that of the object itself.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QRect characterRect(int offset) const override {
    const QString caption = Caption();
    if (offset < 0 || offset >= caption.size()) return {};
    // The caption is drawn centred on one line.
    const QFontMetrics metrics(widget()->font());
    const QRect area = widget()->rect();
    // With a width of 101 the centre is 50; a caption 40 wide starts at 30, and a character with
    // 12 pixels of text before it starts at 42.
    const int left = area.center().x() - metrics.horizontalAdvance(caption) / 2 +
                     metrics.horizontalAdvance(caption.left(offset));
    const QRect local(left, area.center().y() - metrics.height() / 2,
                      metrics.horizontalAdvance(caption.at(offset)), metrics.height());
    return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
  }

 private:
  // The cast holds because the factory makes this object for a PanelWidget and nothing else.
  PanelWidget& Panel() const { return *static_cast<PanelWidget*>(widget()); }
  QString Caption() const { return Panel().Text(); }
  QString ReadOnlyText() const override { return Caption(); }
};

QAccessibleInterface* PanelAccessibleFactory(const QString&, QObject* object) {
  // PanelWidget has no meta-object of its own, so the class name Qt passes cannot tell it from a
  // plain QFrame; the cast can. Null leaves other objects to Qt's other factories.
  if (auto* panel = dynamic_cast<PanelWidget*>(object)) return new PanelAccessible(panel);
  return nullptr;
}

}  // namespace

TPanel::TPanel(components::TComponent* owner) : TControl(owner) {
  // A static local, so the factory is installed once, by the first panel made.
  static const bool installed = (QAccessible::installFactory(PanelAccessibleFactory), true);
  (void)installed;
  SetWidget(new PanelWidget());
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetCaption(const core::String& caption) {
  // An unchanged caption causes no repaint and no accessibility events.
  if (caption == caption_) return;
  caption_ = caption;
  static_cast<PanelWidget*>(Widget())->SetText(QString::fromUtf8(core::ToUtf8(caption)));
}

void TPanel::SayOpenTime(const core::String& seconds) {
  // Nothing is compared here: the same figure given twice is announced twice, since Say hides and
  // shows the notice again.
  static_cast<PanelWidget*>(Widget())->Notice()->Say(
      SpokenOpenTime(QString::fromUtf8(core::ToUtf8(seconds))));
}

}  // namespace ui
