#include "ui/TPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QPainter>

#include "core/String.h"
#include "ui/Colors.h"

namespace ui {
namespace {

class PanelWidget : public QFrame {
 public:
  PanelWidget() { setAutoFillBackground(true); }

  const QString& Text() const { return text_; }
  void SetText(QString text) {
    text_ = std::move(text);
    update();
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect r = rect();
    // Raised bevel of width 1: light top and left edges, dark bottom and right.
    painter.setPen(ToQColor(clBtnHighlight, palette()));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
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
};

// Screen readers read the caption as the panel's name and value.
class PanelAccessible : public QAccessibleWidget {
 public:
  explicit PanelAccessible(PanelWidget* panel) : QAccessibleWidget(panel, QAccessible::StatusBar) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name || t == QAccessible::Value) {
      return static_cast<PanelWidget*>(widget())->Text();
    }
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* PanelAccessibleFactory(const QString&, QObject* object) {
  if (auto* panel = dynamic_cast<PanelWidget*>(object)) return new PanelAccessible(panel);
  return nullptr;
}

}  // namespace

TPanel::TPanel(components::TComponent* owner) : TControl(owner) {
  static const bool installed = (QAccessible::installFactory(PanelAccessibleFactory), true);
  (void)installed;
  SetWidget(new PanelWidget());
  SetBounds(0, 0, 185, 41);
}

void TPanel::SetCaption(const core::String& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  static_cast<PanelWidget*>(Widget())->SetText(QString::fromUtf8(core::ToUtf8(caption)));
}

}  // namespace ui
