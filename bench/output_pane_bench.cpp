// Solver output into the workbench's output pane, which keeps its last 5000 paragraphs.
// Each message takes the whole path of a solver Output message: the message relay, the
// paragraph's HTML and the pane, with the window shown and painted after every thousand (the
// pane takes them in over as many passes of the event loop as its batches need).
// Past the cap the pane also drops its oldest paragraphs; a thousand messages must then cost
// what the first thousand did.

#include "ide/ide_window.h"
#include "ide/output_pane.h"
#include "libraries/support/log.h"

#include <QApplication>
#include <QPlainTextEdit>

#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void emitMessages(int first, int count) {
  for (int i = first; i < first + count; ++i) {
    // Mostly info lines, now and then a warning, as a long job prints them.
    const MessageLevel::Type level = i % 10 == 0 ? MessageLevel::Warning : MessageLevel::Info;
    emitMessageOutput(level, QStringLiteral("Step %1 of 20000: port 3 -> 7,  residue  0.%2 <ok>")
                                 .arg(i + 1)
                                 .arg(i % 997));
  }
  const OutputPane* pane = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (pane == nullptr)
      pane = widget->findChild<OutputPane*>();
  do QCoreApplication::processEvents();
  while (pane != nullptr && pane->pendingCount() > 0);
}

std::unique_ptr<IdeWindow> shownWindow() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  auto window = std::make_unique<IdeWindow>();
  window->resize(1200, 800);
  window->show();
  QCoreApplication::processEvents();
  return window;
}

// A thousand messages after range(0) earlier ones.
void BM_OutputPaneThousandMessagesAfter(benchmark::State& state) {
  const std::unique_ptr<IdeWindow> window = shownWindow();
  QPlainTextEdit* pane = window->form().output_dock_text_edit;
  const int earlier = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    pane->clear();
    for (int done = 0; done < earlier; done += 1000) emitMessages(done, 1000);
    state.ResumeTiming();
    emitMessages(earlier, 1000);
  }
  state.counters["blocks"] = pane->blockCount();
  state.counters["per_message"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1000,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OutputPaneThousandMessagesAfter)
    ->Arg(0)
    ->Arg(4000)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(19000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The 20 000 messages of one long job, with the first and the last thousand timed apart.
void BM_OutputPane20000Messages(benchmark::State& state) {
  const std::unique_ptr<IdeWindow> window = shownWindow();
  QPlainTextEdit* pane = window->form().output_dock_text_edit;
  using Clock = std::chrono::steady_clock;
  double first_ms = 0, last_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pane->clear();
    state.ResumeTiming();
    for (int done = 0; done < 20000; done += 1000) {
      const auto start = Clock::now();
      emitMessages(done, 1000);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (done == 0)
        first_ms += ms;
      if (done == 19000)
        last_ms += ms;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_1000_ms"] = first_ms / n;
  state.counters["last_1000_ms"] = last_ms / n;
  state.counters["last_over_first"] = last_ms / first_ms;
  state.counters["blocks"] = pane->blockCount();
}
BENCHMARK(BM_OutputPane20000Messages)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
