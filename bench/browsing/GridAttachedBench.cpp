// What the browsing controls add to a command (close, set the index field
// names, open) at 10^6 records, and what browsing a page costs at growing
// record counts. The controls only mark themselves for repainting inside a
// command; the repaint happens afterwards, outside the measured time, as in
// the program.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "data/TClientDataSet.h"
#include "data/TDataSource.h"
#include "data/TField.h"
#include "data/TimedReopen.h"
#include "ui/TDBGrid.h"
#include "ui/TDBNavigator.h"
#include "ui/TForm.h"

namespace {

QTemporaryDir& Folder() {
  static QTemporaryDir folder;
  return folder;
}

// The benchmark schema, from a fixed seed: t1, name, amount, qty, created,
// note, flag. Written once per record count, changes merged.
core::String SchemaFile(int records) {
  static std::map<int, core::String> files;
  auto found = files.find(records);
  if (found != files.end()) return found->second;
  const core::String path = Folder().filePath(QString("schema-%1.cds").arg(records)).toStdString();
  data::TClientDataSet dataSet(nullptr);
  dataSet.FieldDefs().Add("t1", data::TFieldType::ftInteger);
  dataSet.FieldDefs().Add("name", data::TFieldType::ftString, 24);
  dataSet.FieldDefs().Add("amount", data::TFieldType::ftFloat);
  dataSet.FieldDefs().Add("qty", data::TFieldType::ftInteger);
  dataSet.FieldDefs().Add("created", data::TFieldType::ftDateTime);
  dataSet.FieldDefs().Add("note", data::TFieldType::ftString, 40);
  dataSet.FieldDefs().Add("flag", data::TFieldType::ftBoolean);
  dataSet.CreateDataSet();
  std::mt19937_64 random(20261222);
  auto letters = [&random](int min, int max) {
    std::string text(min + random() % (max - min + 1), 'a');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    return text;
  };
  const double firstDay = 36526.0, days = 11323.0;  // 2000-01-01 to 2030-12-31
  for (int i = 0; i < records; ++i) {
    dataSet.Append();
    dataSet.Fields(0).SetAsLargeInt(static_cast<std::int32_t>(random()));
    dataSet.Fields(1).SetAsString(letters(8, 24));
    dataSet.Fields(2).SetAsFloat(static_cast<double>(random() % 100000000) / 100.0);
    dataSet.Fields(3).SetAsLargeInt(static_cast<std::int64_t>(random() % 1000));
    dataSet.Fields(4).SetAsFloat(firstDay + static_cast<double>(random() % 1000000) / 1e6 * days);
    if (random() % 10 != 0) dataSet.Fields(5).SetAsString(letters(0, 40));
    dataSet.Fields(6).SetAsBoolean(random() % 2 == 0);
    dataSet.Post();
  }
  dataSet.MergeChangeLog();
  dataSet.SaveToFile(path);
  dataSet.Close();
  return files[records] = path;
}

// A window like the program's: the navigator and the grid over one data
// source, or the dataset and its data source alone.
struct Window {
  explicit Window(bool withControls) {
    form = std::make_unique<ui::TForm>(nullptr);
    form->SetBounds(119, 45, 618, 501);
    dataSet = new data::TClientDataSet(form.get());
    dataSet->SetName("ClientDataSet1");
    source = new data::TDataSource(form.get());
    source->SetDataSet(dataSet);
    if (withControls) {
      auto* navigator = new ui::TDBNavigator(form.get());
      navigator->SetParent(form.get());
      navigator->SetBounds(0, 0, 610, 25);
      navigator->SetDataSource(source);
      auto* grid = new ui::TDBGrid(form.get());
      grid->SetParent(form.get());
      grid->SetBounds(0, 25, 610, 344);
      grid->SetDataSource(source);
      this->grid = grid;
    }
    form->Show();
    QApplication::processEvents();
  }
  // The command of the two buttons, without its status text.
  void Command(const char* indexFieldNames) {
    data::TimedReopen(*dataSet, core::String(indexFieldNames));
  }
  std::unique_ptr<ui::TForm> form;
  data::TClientDataSet* dataSet = nullptr;
  data::TDataSource* source = nullptr;
  ui::TDBGrid* grid = nullptr;
};

// Args: controls attached (0/1), ordered on t1 (0/1).
void BM_Command(benchmark::State& state) {
  const bool attached = state.range(0) != 0;
  const char* index = state.range(1) != 0 ? "t1" : "";
  const core::String file = SchemaFile(1000000);
  const core::String path = Folder().filePath(attached ? "with.cds" : "without.cds").toStdString();
  QFile::remove(QString::fromStdString(path.bytes()));
  QFile::copy(QString::fromStdString(file.bytes()), QString::fromStdString(path.bytes()));
  Window window(attached);
  window.dataSet->SetFileName(path);
  window.dataSet->Open();  // the engine's first load is not a command's cost
  QApplication::processEvents();
  for (auto _ : state) {
    window.Command(index);
    state.PauseTiming();
    QApplication::processEvents();  // the repaint, after the command as in the program
    state.ResumeTiming();
  }
  window.dataSet->Close();
}
BENCHMARK(BM_Command)
    ->ArgNames({"grid", "t1"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A bare window and a second one, in one loop, alternating which goes
// first, so that the machine's load falls on both alike. The second window
// has the controls attached when grid=1; with grid=0 both are bare and the
// difference is the noise of the measurement itself.
void BM_CommandPaired(benchmark::State& state) {
  const char* index = state.range(0) != 0 ? "t1" : "";
  const bool withControls = state.range(1) != 0;
  const core::String file = SchemaFile(1000000);
  Window bare(false), second(withControls);
  for (Window* window : {&bare, &second}) {
    const QString copy = Folder().filePath(window == &bare ? "paired-a.cds" : "paired-b.cds");
    QFile::remove(copy);
    QFile::copy(QString::fromStdString(file.bytes()), copy);
    window->dataSet->SetFileName(copy.toStdString());
    window->dataSet->Open();
  }
  QApplication::processEvents();
  using Clock = std::chrono::steady_clock;
  Clock::duration bareTime{}, secondTime{};
  std::int64_t round = 0;
  for (auto _ : state) {
    const bool bareFirst = round++ % 2 == 0;
    for (Window* window : bareFirst ? std::array{&bare, &second} : std::array{&second, &bare}) {
      const auto start = Clock::now();
      window->Command(index);
      (window == &bare ? bareTime : secondTime) += Clock::now() - start;
    }
    state.PauseTiming();
    QApplication::processEvents();
    state.ResumeTiming();
  }
  auto ms = [&](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(round);
  };
  state.counters["bare_ms"] = ms(bareTime);
  state.counters["second_ms"] = ms(secondTime);
  state.counters["second_extra_pct"] = 100.0 * (ms(secondTime) / ms(bareTime) - 1.0);
  bare.dataSet->Close();
  second.dataSet->Close();
}
BENCHMARK(BM_CommandPaired)
    ->ArgNames({"t1", "grid"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

// Browsing a page down and repainting the grid: the same cost at every
// record count, since only the rows that fit are asked for.
void BM_BrowsePage(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  Window window(true);
  window.dataSet->SetFileName(SchemaFile(records));
  window.dataSet->Open();
  window.dataSet->SetFileName("");  // closing must not rewrite the shared file
  QWidget* view = window.grid->Widget();
  int direction = 1;
  for (auto _ : state) {
    if (window.dataSet->MoveBy(direction * 15) == 0) direction = -direction;
    view->repaint();
  }
  window.dataSet->Close();
}
BENCHMARK(BM_BrowsePage)->Arg(10000)->Arg(1000000)->Arg(5000000)->Unit(benchmark::kMicrosecond);

// Opening and closing with the controls attached at growing record counts,
// minus the file: the controls' part stays the same.
void BM_OpenCloseNotifications(benchmark::State& state) {
  const bool attached = state.range(1) != 0;
  Window window(attached);
  window.dataSet->SetFileName(SchemaFile(static_cast<int>(state.range(0))));
  window.dataSet->Open();
  window.dataSet->SetFileName("");
  for (auto _ : state) {
    // Disabling the data source tells the links the dataset closed, and
    // enabling it tells them it opened: the controls' whole reaction
    // without the dataset's own work.
    window.source->SetEnabled(false);
    window.source->SetEnabled(true);
  }
  window.dataSet->Close();
}
BENCHMARK(BM_OpenCloseNotifications)
    ->ArgNames({"records", "grid"})
    ->ArgsProduct({{10000, 1000000, 5000000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The offscreen platform's remark on every window raised is no figure.
QtMessageHandler standardHandler = nullptr;
void QuietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("does not support raise"))) return;
  if (standardHandler != nullptr) standardHandler(type, context, message);
}

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  standardHandler = qInstallMessageHandler(QuietRaise);
  QApplication qt(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
