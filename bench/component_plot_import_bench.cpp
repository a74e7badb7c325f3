// The Component Plot tool importing a plot-information file of 1 000 curves of 8 points
// (about 250 kB): the plot list is filled and the plot drawn on the shown page (offscreen).

#include "bench/component_plot_bench_page.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_component_plot/component_plot_tool.h"
#include "plugins/tool_component_plot/plugin_tool_component_plot.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

namespace {

// Generates a plot-information XML text, saves it to a temporary file and times the tool importing
// it. The import goes through the tool's own click handler, with the file question answered by the
// test helper. The timing includes handling the pending events, so painting counts as well as
// parsing. Page creation and file writing stay outside the loop.
constexpr int kCurves = 1000;
constexpr int kPoints = 8;

QByteArray plotInfoFile() {
  QByteArray text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE PelzoPlotInfo>\n"
      "<plotInfo version=\"1\" xAxisFreqUnit=\"GHz\" xAxisUnitSwitchAllowed=\"1\" "
      "linearScale=\"1\" linearYScale=\"1\" diffMode=\"0\" diffModePortOrder=\"\">\n"
      "\t<plotSettings version=\"1\" plot_title=\"Imported\"/>\n\t<plotData version=\"1\">\n";
  for (int c = 0; c < kCurves; ++c) {
    text += "\t\t<curveInfo version=\"1\">\n\t\t\t<curveSettings name=\"curve " +
            QByteArray::number(c) +
            "\" thickness=\"1\" curveColor=\"#1f77b4\" curveStyle=\"1\" symbolSize=\"6\" "
            "symbolColor=\"#1f77b4\" symbolStyle=\"-1\"/>\n"
            "\t\t\t<curveData version=\"1\" xAxis=\"2\" yAxis=\"0\">";
    // Each curve is a straight line with its own slope: curve 2 runs from "1,-0.02" to "8,-0.16",
    // one point per text line.
    for (int p = 0; p < kPoints; ++p)
      text += QByteArray::number(p + 1) + ',' + QByteArray::number(-0.01 * c * (p + 1)) + '\n';
    text += "</curveData>\n\t\t</curveInfo>\n";
  }
  text += "\t</plotData>\n</plotInfo>\n";
  return text;
}

void BM_ComponentPlotImportPlotInfo1000Curves(benchmark::State& state) {
  QWidget* page = nullptr;
  const auto tool = shownComponentPlotTool(page);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("curves.xml"));
  QFile file(path);
  const QByteArray text = plotInfoFile();
  // Comparing the byte count also catches a short write, which would otherwise leave a truncated
  // XML file to import.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
    state.SkipWithError("cannot write the plot-information file");
    return;
  }
  // QFile buffers its writes, so the file is closed before the import reads it; otherwise the end
  // of the text could still be in memory.
  file.close();

  for (auto _ : state) {
    // The answer has to be in place before the click, since the handler asks for the file while it
    // runs. Each iteration sets up a new answer.
    orim_test::AnsweredQuestions questions;
    questions.answer(orim_test::Answer::openFile(path));
    tool->onImportPlotInfoClicked();
    QCoreApplication::processEvents();  // the page paints the curves
  }
  state.counters["file_kB"] = text.size() / 1024.0;
  // Read while the page still exists; it lets the reader check the run against the 1000 curves in
  // the file.
  state.counters["curves"] = static_cast<double>(tool->plotWidget()->getCurves().size());
  // The helper leaves the page to its caller, so it is deleted here, after the last use of the
  // tool's plot.
  delete page;
  AppSettings::remove(QStringLiteral("component_plot"));
}
BENCHMARK(BM_ComponentPlotImportPlotInfo1000Curves)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
