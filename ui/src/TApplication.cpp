/*
 * Holds the program-wide state: the title, the main form, the event loop and the reporting of
 * errors. Errors go to a message box while Application is set and to stderr otherwise. Run shows
 * the main form and enters the loop, and Terminate ends it.
 */
#include "ui/TApplication.h"

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <cstdio>

#include "ApplicationEvents.h"
#include "core/AppPath.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "data/EngineLibrary.h"
#include "data/TClientDataSet.h"
#include "ui/Dispatch.h"
#include "ui/ErrorReport.h"
#include "ui/MessageBoxes.h"

// Q_INIT_RESOURCE declares a global function, so it has to be used outside any namespace; the
// constructor calls this before it loads the icon.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace ui {

TApplication* Application = nullptr;

namespace {

bool engineThreadInitialized = false;

// The program file's name without its folder and extension, as text to
// show (the path itself is the system's bytes).
core::String TitleFromFileName(const core::String& fileName) {
  // Both cuts are made by byte length on the raw name; the conversion to displayable text comes
  // last, so the lengths still match.
  std::string name = fileName.bytes().substr(core::ExtractFilePath(fileName).size());
  const std::size_t ext = core::ExtractFileExt(core::String(name)).size();
  return core::PathForMessage(core::String(name.substr(0, name.size() - ext)));
}

void ReportDestroyError(const core::Exception& error) {
  if (Application != nullptr) {
    Application->ShowException(error);
  } else {
    std::fprintf(stderr, "%s\n", core::ToUtf8(WithFullStop(error.Message())).c_str());
  }
}

}  // namespace

void ReportException(const std::exception& error) {
  if (Application != nullptr) {
    Application->HandleException(error);
  } else {
    std::fprintf(stderr, "%s\n", core::ToUtf8(WithFullStop(ExceptionMessage(error))).c_str());
  }
}

TApplication::TApplication() : components::TComponent(nullptr) {
  InitShellResources();
  title_ = TitleFromFileName(core::ApplicationFileName());
  QGuiApplication::setApplicationName(QString::fromUtf8(core::ToUtf8(title_)));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/shell/MAINICON.xpm")));
  // The main form's close ends the loop, not the last window's.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  core::ReadDecimalSeparator();
  data::TClientDataSet::SetDestroyErrorHandler(ReportDestroyError);
  events_ = new ApplicationEvents(*this);
}

// The count is read afresh on each pass, so the loop relies on each deleted component leaving the
// list.
TApplication::~TApplication() {
  // Forms go first, while the title and the error report still work.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  delete events_;
}

void TApplication::Initialize() {
  data::InitializeEngineThread();
  // Reached only if the set-up did not throw, so RunProgram undoes only a set-up that succeeded.
  // The flag is outside the object because it is read after Application is deleted.
  engineThreadInitialized = true;
}

bool TApplication::EngineThreadInitialized() { return engineThreadInitialized; }

void TApplication::Run() {
  if (mainForm_ != nullptr) mainForm_->Show();
  // A quit sent before the loop starts has no effect on it, so a Terminate during start-up or Show
  // has to be remembered in terminated_.
  if (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  QCoreApplication::quit();
}

void TApplication::HandleException(const std::exception& error) {
  // A button pressed when the handler failed comes up again.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  // EAbort ends an operation silently; the mouse has been released by then all the same.
  if (dynamic_cast<const core::EAbort*>(&error) != nullptr) return;
  ShowException(error);
}

void TApplication::ShowException(const std::exception& error) {
  ShowMessageBox({WithFullStop(ExceptionMessage(error)), title_, TMsgIcon::Stop, TMsgButtons::Ok});
}

void TApplication::Notification(components::TComponent* component,
                                components::TOperation operation) {
  components::TComponent::Notification(component, operation);
  // Without this, mainForm_ would still point to a form that has been deleted.
  if (operation == components::TOperation::opRemove && component == mainForm_) {
    mainForm_ = nullptr;
  }
}

}  // namespace ui
