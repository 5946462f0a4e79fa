// Linked only into the scripted test build of the program: once the main
// window is up, runs the steps that CDS_TEST_STEPS lists (comma-separated)
// and closes the window as its close box does, so the program ends by its
// own path. Steps: "1" and "2" press Button1 and Button2, "insert" posts a
// new record through the dataset, "ro" and "rw" make the dataset file
// read-only and writable again, "sleep" holds the program for two seconds
// (for a person trying what another program does meanwhile), "term-at-box"
// makes the next message box stand open as a modal box does, and while it
// is up makes the file writable again and sends the program SIGTERM; the
// program then ends by the signal's path, and the remaining steps and the
// scripted close are skipped; "maps" prints "mapped PATH" for each file the
// process has mapped (from /proc/self/maps), so a test sees which libraries
// were loaded, and from where. Each step is logged on standard output.

#include <sys/stat.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "Unit1.h"
#include "data/TField.h"
#include "ui/MessageBoxes.h"
#include "ui/TApplication.h"

namespace {

void Press(ui::TButton* button) { static_cast<QPushButton*>(button->Widget())->click(); }

// The next box: logged as every box is, then held open in an event loop of
// its own, as a modal box holds the program, until the program's end leaves
// every loop.
void TerminateAtNextBox(const std::string& file) {
  ui::SetMessageBoxInterceptor([file](const ui::MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s]\n%s\n", core::ToUtf8(request.caption).c_str(),
                 core::ToUtf8(request.text).c_str());
    ::chmod(file.c_str(), 0644);
    std::raise(SIGTERM);
    QEventLoop box;
    box.exec();
    return ui::TMsgResult::Ok;
  });
}

// Each mapped file once, in the order of its first mapping.
void PrintMappedFiles() {
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> seen;
  for (std::string line; std::getline(maps, line);) {
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (seen.insert(path).second) std::printf("mapped %s\n", path.c_str());
  }
}

void RunStep(const std::string& step) {
  const std::string file = Form1->ClientDataSet1->FileName().bytes();
  if (step == "1") {
    Press(Form1->Button1);
  } else if (step == "2") {
    Press(Form1->Button2);
  } else if (step == "insert") {
    data::TClientDataSet& ds = *Form1->ClientDataSet1;
    ds.Append();
    ds.Fields(0).SetText("424242");
    ds.Post();
  } else if (step == "ro") {
    ::chmod(file.c_str(), 0444);
  } else if (step == "rw") {
    ::chmod(file.c_str(), 0644);
  } else if (step == "term-at-box") {
    TerminateAtNextBox(file);
  } else if (step == "maps") {
    PrintMappedFiles();
  } else if (step == "sleep") {
    std::this_thread::sleep_for(std::chrono::seconds(2));
  }
  std::printf("step %s\n", step.c_str());
  std::fflush(stdout);
}

void RunSteps() {
  // The loop may turn before the main window is shown; the steps wait.
  if (Form1 == nullptr || Form1->Widget() == nullptr || !Form1->Widget()->isVisible()) {
    QTimer::singleShot(10, &RunSteps);
    return;
  }
  const char* steps = std::getenv("CDS_TEST_STEPS");
  std::istringstream list(steps != nullptr ? steps : "");
  for (std::string step; std::getline(list, step, ',');) {
    if (ui::Application->Terminated()) return;
    RunStep(step);
  }
  if (!ui::Application->Terminated()) Form1->Close();
}

void Schedule() { QTimer::singleShot(0, &RunSteps); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Schedule)
