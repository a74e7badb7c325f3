// The Time to S-Parameters page loading a waveform file of 1 000 001 lines and drawing its TDR
// and TDT curves, beside the plain CSV load of the same file.

#include "core/time_to_snp/time_to_snp_csv.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "plugins/tool_time_to_snp/time_to_snp_widget.h"
#include "testing/thread_count.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_time_to_snp_widget.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Built on the first call and then shared by both benchmarks. The static directory is declared
// before the path that uses it, and it removes the file at program exit.
const QString& waveformFile() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString name = dir.filePath("wave.csv");
    QFile file(name);
    file.open(QIODevice::WriteOnly);
    QByteArray text;
    for (int j = 0; j <= 1000000; ++j) {
      // A smooth step from 0 to 0.25 centred on sample 50: at j = 50 the TDR column is 0.125 and
      // the TDT column 0.1125.
      const double edge = 0.25 / (1.0 + std::exp(-(j - 50) / 3.0));
      text += QByteArray::number(j * 1e-11, 'g', 17) + ',' + QByteArray::number(edge, 'g', 17) +
              ',' + QByteArray::number(0.9 * edge, 'g', 17) + '\n';
      // Writing in pieces of about 1 MiB keeps the whole text out of memory; the write after the
      // loop stores the remainder.
      if (text.size() > (1 << 20)) {
        file.write(text);
        text.clear();
      }
    }
    file.write(text);
    return name;
  }();
  return path;
}

void BM_TimeToSnpLoadCsv(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  // Fetched before the loop so that creating the file is not timed.
  const QString& path = waveformFile();
  for (auto _ : state) {
    Core::TimeToSnpSettings settings;
    benchmark::DoNotOptimize(Core::timeToSnpLoadInputCsv(settings, path));
  }
}
BENCHMARK(BM_TimeToSnpLoadCsv)->Unit(benchmark::kMillisecond);

void BM_TimeToSnpPageLoadAndDraw(benchmark::State& state) {
  // Qt needs the application object before a widget is constructed.
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  orim_test::ThreadCountScope one_core(1);
  const QString& path = waveformFile();
  TimeToSnpWidget page(QStringLiteral("time_to_snp_bench"), nullptr);
  for (auto _ : state) {
    orim_test::AnsweredQuestions questions;
    // The answer is registered before the click because click() emits its signal synchronously.
    questions.answer(orim_test::Answer::openFile(path));
    page.ui()->input_csv_browse_button->click();
  }
}
BENCHMARK(BM_TimeToSnpPageLoadAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace
