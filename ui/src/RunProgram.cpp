#include "ui/RunProgram.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "data/EngineLibrary.h"
#include "ui/ErrorReport.h"
#include "ui/MessageBoxes.h"
#include "ui/TApplication.h"
#include "ui/Translations.h"

namespace ui {
namespace {

// While the display is being opened, Qt's messages are held back: if it
// cannot be opened, Qt ends the process from a fatal message, and one
// clear line replaces its several.
std::vector<std::pair<QtMsgType, std::string>> heldMessages;
QtMessageHandler previousHandler = nullptr;
const char* programName = "cdstimer";

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr,
                 "%s: cannot open a display; run it in a desktop session, or without one "
                 "as: xvfb-run -a %s\n",
                 programName, programName);
    std::_Exit(1);
  }
  (void)context;
  heldMessages.emplace_back(type, text.toStdString());
}

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv) {
  if (argc > 0 && argv[0] != nullptr) {
    const char* slash = std::strrchr(argv[0], '/');
    programName = slash != nullptr ? slash + 1 : argv[0];
  }
  // Positions and sizes are the screen's pixels: Qt's whole-window scaling
  // must not stack on the form's own rescaling.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  previousHandler = qInstallMessageHandler(HoldMessage);
  auto app = std::make_unique<QApplication>(argc, argv);
  // The desktop's name for the window: the installed desktop entry's id.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.cdstimer.cdstimer"));
  qInstallMessageHandler(previousHandler);
  for (const auto& [type, text] : heldMessages) {
    qt_message_output(type, QMessageLogContext(), QString::fromStdString(text));
  }
  heldMessages.clear();
  return app;
}

void ShowStartupFailure(const std::exception& error) {
  ShowMessageBox(
      {StartupFailureText(error), kStartupFailureCaption, TMsgIcon::Stop, TMsgButtons::Ok});
}

}  // namespace

int RunProgram(int& argc, char** argv, const std::function<void()>& startupBlock) {
  std::unique_ptr<QApplication> app = OpenDisplay(argc, argv);
  InstallUserTranslation();
  int exitCode = 0;
  try {
    Application = new TApplication();
    startupBlock();
  } catch (const std::exception& error) {
    ShowStartupFailure(error);
    exitCode = 1;
  }
  // The end: the forms and their components, then the engine library, then
  // the engine thread's set-up.
  delete Application;
  Application = nullptr;
  data::UnloadEngineLibrary();
  if (TApplication::EngineThreadInitialized()) data::UninitializeEngineThread();
  return exitCode;
}

}  // namespace ui
