#pragma once
// The Qt widgets behind a TForm: the top-level window, the scroll area that
// fills it, and the client widget the controls are placed on.

#include <QScrollArea>
#include <QWidget>

namespace ui {

class TForm;

class FormClient : public QWidget {
 public:
  FormClient() { setAutoFillBackground(true); }
};

class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form);

  FormClient* Client() const { return client_; }
  QScrollArea* Scroller() const { return scroller_; }
  // The frame's extra width and height once the window manager has framed
  // the window; zero until then (and without a window manager).
  QSize FrameExtra() const;
  // Once the frame is known, sizes the client so that the outer frame has
  // the form's stored size. Called when the window has been shown and
  // whenever the window manager moves or resizes it.
  void AdoptFrame();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  TForm& form_;
  QScrollArea* scroller_;
  FormClient* client_;
  bool frameAdopted_ = false;
};

}  // namespace ui
