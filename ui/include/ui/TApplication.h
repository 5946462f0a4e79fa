#pragma once
// TApplication: the application object. It owns the forms, runs the event
// loop, and reports every exception that escapes a handler.

#include <exception>

#include "components/TComponent.h"
#include "core/String.h"
#include "ui/TForm.h"

namespace ui {

class ApplicationEvents;

class TApplication : public components::TComponent {
 public:
  // Needs a QApplication. Takes the title from the program file's name, sets
  // the icon "MAINICON", reads the decimal separator, installs the report of
  // a failed save at a dataset's destruction, and makes SIGTERM, SIGINT and
  // SIGHUP close the main form as its close box does.
  TApplication();
  // Destroys the forms (the main form saving an open dataset) while the
  // application can still report errors.
  ~TApplication() override;
  const char* ClassName() const override { return "TApplication"; }

  // Records the GUI thread as the one on which engine objects are created.
  void Initialize();

  // Creates a form of class T owned by the application and stores it in
  // `*reference`; the first form created becomes the main form.
  template <typename T>
  void CreateForm(T** reference) {
    T* form = new T(this);
    *reference = form;
    if (mainForm_ == nullptr) mainForm_ = form;
  }

  // Shows the main form and runs the event loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return mainForm_; }

  // Releases any mouse capture, then shows `error` with ShowException
  // unless it is the silent abort (core::EAbort).
  void HandleException(const std::exception& error);
  // The stop-icon box with one OK button, captioned with the title, showing
  // the message with a full stop as WithFullStop gives it.
  void ShowException(const std::exception& error);

  // True once Initialize has recorded the engine thread (so the program's
  // end undoes it).
  static bool EngineThreadInitialized();

 protected:
  void Notification(components::TComponent* component, components::TOperation operation) override;

 private:
  core::String title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  ApplicationEvents* events_ = nullptr;
};

// The application object; set while the program runs (RunProgram), null
// otherwise.
extern TApplication* Application;

}  // namespace ui
