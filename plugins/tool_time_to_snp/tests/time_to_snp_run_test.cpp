// The conversion job and the page's calculations against the built orim as solver.
#include "plugins/tool_time_to_snp/plugin_tool_time_to_snp.h"
#include "plugins/tool_time_to_snp/time_to_snp_jobs.h"
#include "plugins/tool_time_to_snp/time_to_snp_tool.h"
#include "plugins/tool_time_to_snp/time_to_snp_widget.h"

#include "common/comm/data_chunk_core.h"
#include "core/port_network/port_network.h"
#include "core/time_to_snp/time_to_snp_csv.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_time_to_snp/tests/time_to_snp_test_data.h"
#include "testing/log_capture.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_time_to_snp_widget.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

namespace {

using time_to_snp_test::curveTitles;
using time_to_snp_test::plugin;

using orim_test::Answer;
using orim_test::JobResult;

class TimeToSnpRunTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    plugin();
    AppSettings::remove("time_to_snp");
  }
  void TearDown() override {
    tool_.reset();
    AppSettings::remove("time_to_snp");
    SolverSessionTest::TearDown();
  }

  // Opens the page and loads the waveform file through its browse button.
  void openAndLoad(const QByteArray& csv) {
    tool_ = ToolBase::create("time_to_snp").dynamicCast<TimeToSnpTool>();
    ASSERT_TRUE(tool_);
    ASSERT_TRUE(tool_->run());
    page_ = tool_->page();
    load(csv);
  }
  // Loads the waveform file into the open page through its browse button.
  void load(const QByteArray& csv) {
    const QString path = folder_.filePath("wave.csv");
    ASSERT_TRUE(time_to_snp_test::writeFile(path, csv));
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(path));
    page_->ui()->input_csv_browse_button->click();
    ASSERT_EQ(page_->settings()->getTime().size(), csv.count('\n'));
  }

  // Presses Calculate and waits for the job; false when no job started.
  bool calculate(const QString& stop_ghz = QStringLiteral("10.03")) {
    page_->ui()->stop_freq_lineedit->setText(stop_ghz);
    const TimeToSnpCalculateJob* before = page_->job();
    page_->ui()->calculate_button->click();
    TimeToSnpCalculateJob* job = page_->job();
    if (job == nullptr || job == before)
      return false;
    JobResult finished(*job);
    EXPECT_TRUE(finished.wait()) << solverFiles().toStdString();
    return true;
  }

  // Hands a chunk to the job as if the solver had sent it.
  template <class T>
  static void feed(TimeToSnpCalculateJob& job, const T& value, int id) {
    const LocalMessagePtr received =
        LocalMessage::createFromData(DataChunkMessage::create(value, id)->toParcel().mid(8));
    ASSERT_TRUE(received);
    QMetaObject::invokeMethod(&job, "dispatchMessage", Qt::DirectConnection,
                              Q_ARG(LocalMessagePtr, received));
  }

  QSharedPointer<TimeToSnpTool> tool_;
  TimeToSnpWidget* page_ = nullptr;
};

TEST_F(TimeToSnpRunTest, TheJobScript) {
  EXPECT_EQ(TimeToSnpCalculateJob::script(),
            "\n\tvar settings = getDataTimeToSnpSettings(1);\n\tvar result = "
            "TimeToSnp.calculate(settings);  // This throws on error\n\tsendDataTimeToSnpResult("
            "result, 1);\n\tstatus = true;\n");
}

TEST_F(TimeToSnpRunTest, ChunksReachingTheJob) {
  TimeToSnpCalculateJob job;
  Core::TimeToSnpResult first;
  first.setFreqDomainPn(PortNetworkPtr(new Core::PortNetwork()));
  feed(job, first, 1);
  const QSharedPointer<Core::TimeToSnpResult> kept = job.result();
  ASSERT_TRUE(kept && kept->getFreqDomainPn());
  feed(job, Core::TimeToSnpResult(), 1);
  ASSERT_TRUE(job.result());
  EXPECT_NE(job.result(), kept);
  EXPECT_FALSE(job.result()->getFreqDomainPn());

  orim_test::LogCapture log;
  feed(job, qint32(5), 3);
  EXPECT_TRUE(
      log.contains("TimeToSnpCalculateJob::onMessageReceived(): Unknown message data ID: 3"))
      << log.text();
  EXPECT_TRUE(log.contains("ASSERTION FAILED: 0"));
}

TEST_F(TimeToSnpRunTest, CalculateExportAndFailures) {
  // No solver yet: the job does not start and an earlier result would stay.
  openAndLoad(time_to_snp_test::waveformCsv());
  EXPECT_FALSE(calculate());
  EXPECT_TRUE(user_messages_.join("\n").contains("Not connected to a solver."));

  ASSERT_TRUE(startSolver());
  ASSERT_TRUE(calculate());
  ASSERT_TRUE(page_->result());
  const PortNetworkPtr network = page_->result()->getFreqDomainPn();
  ASSERT_TRUE(network);
  EXPECT_EQ(network->getName(), "frequency");
  EXPECT_EQ(network->getNumPorts(), 2);
  const PelzoParameterMatrix& m = network->getMatrix();
  ASSERT_EQ(m.getNumFreqs(), 161u);
  for (size_t p = 0; p < m.getNumFreqs(); ++p)
    ASSERT_LT(std::abs(m.getComplex(1, 0, p) - time_to_snp_test::lowPass(m.getFreq()[p])), 1e-6)
        << p;
  EXPECT_EQ(curveTitles(page_->resultPlot()), QStringList({"S11", "S21"}));
  EXPECT_EQ(page_->resultPlot()->getSettings()->getAxisTitleText(QwtPlot::xBottom),
            "Frequency (GHz)");
  EXPECT_NEAR(page_->resultPlot()->getCurves()[1].first->data()->sample(0).x(), 0.0625, 1e-12);
  EXPECT_TRUE(page_->ui()->export_sparams_button->isEnabled());

  // No solver connected: the message, and the shown result stays.
  {
    const QSharedPointer<Core::TimeToSnpResult> shown = page_->result();
    const QSharedPointer<LocalMessageComm> comm = application_->comm_;
    application_->comm_.reset(new LocalMessageComm());
    EXPECT_FALSE(calculate());
    application_->comm_ = comm;
    EXPECT_EQ(page_->result(), shown);
  }

  // Export through the save dialog: "filter" proposed, filter.s2p written and read back equal.
  {
    orim_test::AnsweredQuestions questions;
    const QString path = folder_.filePath("filter.s2p");
    questions.answer(Answer::saveFile(path));
    page_->ui()->export_sparams_button->click();
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(QFileInfo(questions.asked()[0].start).fileName(), "filter");
    Core::PortNetwork back;
    ASSERT_EQ(back.loadMatrixFromTouchstone(path), "");
    ASSERT_EQ(back.getMatrix().getNumFreqs(), m.getNumFreqs());
    for (size_t i = 0; i < 4 * m.getNumFreqs(); ++i)
      ASSERT_LT(std::abs(back.getMatrix().getComplex(i) - m.getComplex(i)), 1e-9) << i;
  }

  // Another waveform file: the result of the last one goes, with its curves and its export.
  load(time_to_snp_test::waveformCsv(2501));
  EXPECT_FALSE(page_->result());
  EXPECT_TRUE(page_->resultPlot()->getCurves().empty());
  EXPECT_FALSE(page_->ui()->export_sparams_button->isEnabled());

  // A stop frequency below the first output point: the script fails, the job ends with the
  // marker false, the page says so; the result it replaced leaves the plot and the export.
  openAndLoad(time_to_snp_test::waveformCsv(2501));
  ASSERT_TRUE(calculate("1"));
  ASSERT_TRUE(page_->result());
  user_messages_.clear();
  ASSERT_TRUE(calculate("0.01"));
  EXPECT_FALSE(page_->result());
  EXPECT_TRUE(page_->job()->endMarkerReceived());
  EXPECT_FALSE(page_->job()->scriptStatus());
  EXPECT_TRUE(user_messages_.join("\n").contains("Calculation failed."))
      << user_messages_.join("\n").toStdString();
  EXPECT_TRUE(page_->resultPlot()->getCurves().empty());
  EXPECT_EQ(page_->resultPlot()->getSettings()->plot_title_text_, "Frequency Domain");
  EXPECT_FALSE(page_->ui()->export_sparams_button->isEnabled());
}

// The example waveforms with both voltage columns scaled and every step-th sample kept.
QByteArray exampleCsv(double scale, int step) {
  QFile example(ORIM_SOURCE_DIR "/examples/time_to_snp_line.csv");
  EXPECT_TRUE(example.open(QIODevice::ReadOnly));
  QByteArray text;
  const QList<QByteArray> lines = example.readAll().trimmed().split('\n');
  for (int j = 0; j < lines.size(); j += step) {
    const QList<QByteArray> fields = lines[j].trimmed().split(',');
    text += fields[0];
    for (int c = 1; c < 3; ++c)
      text += ',' + QByteArray::number(scale * fields[c].toDouble(), 'g', 17);
    text += '\n';
  }
  return text;
}

// Waveforms whose record starts after the incident edge: both at 0.25 V throughout (they gave
// a two-port of NaN values as a result).
QByteArray atTheLevelCsv() {
  QByteArray text;
  for (int j = 0; j < 801; ++j)
    text += QByteArray::number(j * time_to_snp_test::kDt, 'g', 17) + ",0.25,0.25\n";
  return text;
}

// The example's 60 ohm line of 200 ps behind a matched lead of 600 ps (S11 and S21 of the
// closed form, multiple reflections to far below a double's digits) driven by `step`, with
// `noise` V rms on both waveforms, as "time,tdr,tdt" lines.
QByteArray exampleLineCsv(const std::function<double(double)>& step, double noise = 0.0) {
  const double g = 10.0 / 110.0;
  std::mt19937 random(148);
  std::normal_distribution<double> normal(0.0, noise > 0.0 ? noise : 1.0);
  QByteArray csv;
  for (int j = 0; j < 1001; ++j) {
    const double t = j * time_to_snp_test::kDt;
    double tdr = step(t) + g * step(t - 1.2e-9);
    double tdt = 0.0;
    for (int k = 0; k < 12; ++k) {
      tdr -= g * (1 - g * g) * std::pow(g, 2 * k) * step(t - 1.6e-9 - 0.4e-9 * k);
      tdt += (1 - g * g) * std::pow(g, 2 * k) * step(t - 0.8e-9 - 0.4e-9 * k);
    }
    if (noise > 0.0) {
      tdr += normal(random);
      tdt += normal(random);
    }
    csv += QByteArray::number(t, 'g', 17) + ',' + QByteArray::number(tdr, 'g', 17) + ',' +
           QByteArray::number(tdt, 'g', 17) + '\n';
  }
  return csv;
}

// The largest difference of a network from the example line's closed form below `below` (Hz):
// S11 = G (1 - D^2) / (1 - G^2 D^2) L^2 and S21 = (1 - G^2) D / (1 - G^2 D^2) L with D and L
// the delays of the line and the lead.
double exampleLineError(const PelzoParameterMatrix& m,
                        double below = std::numeric_limits<double>::infinity()) {
  const double g = 10.0 / 110.0;
  const auto delay = [](double f, double tau) { return std::polar(1.0, -2 * M_PI * f * tau); };
  double worst = 0.0;
  for (size_t p = 0; p < m.getNumFreqs() && m.getFreq()[p] < below; ++p) {
    const double f = m.getFreq()[p];
    const std::complex<double> d2 = delay(f, 400e-12);
    const std::complex<double> s11 = g * (1.0 - d2) / (1.0 - g * g * d2) * delay(f, 1.2e-9);
    const std::complex<double> s21 = (1.0 - g * g) * delay(f, 800e-12) / (1.0 - g * g * d2);
    worst = std::max(
        {worst, std::abs(m.getComplex(0, 0, p) - s11), std::abs(m.getComplex(1, 0, p) - s21)});
  }
  return worst;
}

// A 0.25 V step with an erf edge of `rise` (10-90 %) whose middle is at `t50`, ringing at
// `ring` of the step with a period of 80 ps, dying away with `tau` and set in with the edge.
std::function<double(double)> erfStep(double rise, double t50, double ring = 0.0,
                                      double tau = 0.0) {
  return [=](double t) {
    const double x = t - t50;
    const double edge = 0.5 * (1.0 + std::erf(x / (rise / 2.5631031310892007 * std::sqrt(2.0))));
    const double envelope = ring > 0.0 ? std::exp(-x / tau) * edge * edge : 0.0;
    return 0.25 *
           (edge +
            (std::isfinite(envelope) ? ring * envelope * std::sin(2 * M_PI * x / 80e-12) : 0.0));
  };
}

// What the conversion refuses reaches the output pane with its cause, through the solver's
// error line, next to the page's own "Calculation failed.": a stop frequency that leaves fewer
// than two points (the example at 0 GHz gave one point, exported as a one-line file), a file
// without its TDT column, time running backwards, and the example's waveforms at twice their
// amplitude (0.5 V, the step of the workbench's own TDR at 1 V) or at 20 ps, whose first 100
// samples reach the reflection at 1.4 ns, a record that starts after its incident edge or up
// it (triggered late), and a step that still rings at sample 100 for the page's stop frequency.
TEST_F(TimeToSnpRunTest, RefusedInputShowsItsCause) {
  ASSERT_TRUE(startSolver());
  QFile example(ORIM_SOURCE_DIR "/examples/time_to_snp_line.csv");
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  const QString assumed =
      "The conversion takes the incident step as the first 100 TDR samples held at 0.25 V, but ";
  QList<QByteArray> lines = time_to_snp_test::waveformCsv(801).split('\n');
  lines.removeLast();
  std::reverse(lines.begin(), lines.end());
  const struct {
    const char* name;
    QByteArray csv;
    const char* good_stop;  // a first calculation that gives a result, or none
    const char* stop;
    QString cause;
  } cases[] = {
      {"example at 0 GHz", example.readAll(), "50", "0",
       "The stop frequency of 0 GHz leaves fewer than two output frequencies: it must be at "
       "least 0.1 GHz."},
      {"no TDT column", time_to_snp_test::waveformCsv(801, false), nullptr, "10.03",
       "The TDT waveform holds no numbers: its column is missing or empty."},
      {"time running backwards", lines.join('\n') + '\n', nullptr, "10.03",
       "Time values must increase (sample 2)."},
      {"example at twice its amplitude", exampleCsv(2.0, 1), nullptr, "20",
       assumed +
           "the TDR waveform is at 0.5 V at sample 100 (0.99 ns): scale the TDR and TDT "
           "waveforms to a 0.25 V incident step whose edge settles within the first 100 samples."},
      {"a TDR at the level from its first sample", atTheLevelCsv(), nullptr, "10.03",
       assumed +
           "the TDR waveform starts at 0.25 V, not below half of that level: its incident edge "
           "is not in the record. Record the waveforms from before the edge."},
      {"example at 20 ps", exampleCsv(1.0, 2), nullptr, "20",
       assumed +
           "the TDR waveform leaves 0.25 V (within 1 %) at 1.42 ns, before sample 100 (1.98 ns): "
           "what it reflects that early would count as incident. Record the waveforms with a "
           "finer sample step, or with a longer lead before the device."},
      // Triggered late: an 80 ps edge at a quarter of the step on the first sample.
      {"a TDR that starts up its edge", exampleLineCsv(erfStep(80e-12, 21.1e-12)), nullptr, "20",
       assumed +
           "the TDR waveform starts at 0.06238 V, off the step's baseline of 0 V by more than 2 % "
           "of the step: its incident edge is not in the record. Record the waveforms from "
           "before the edge."},
      // A 30 ps edge ringing at 3 %, dying away with 0.2 ns: settled enough for 20 GHz, not
      // for the Nyquist frequency the page sets.
      {"a step still ringing at sample 100", exampleLineCsv(erfStep(30e-12, 0.2e-9, 0.03, 0.2e-9)),
       "20", "50",
       assumed +
           "the incident step still rings at sample 100 (0.99 ns): its ringing, 0.3 mV rms over "
           "the 36 samples before and dying away with a time constant of 0.2 ns, goes on after "
           "them and moves the S-parameters by up to"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openAndLoad(c.csv);
    if (c.good_stop != nullptr) {
      ASSERT_TRUE(calculate(c.good_stop));
      ASSERT_TRUE(page_->result());
      ASSERT_TRUE(page_->ui()->export_sparams_button->isEnabled());
    }
    user_messages_.clear();
    outputs_.clear();
    ASSERT_TRUE(calculate(c.stop));
    EXPECT_FALSE(page_->result());
    EXPECT_TRUE(page_->resultPlot()->getCurves().empty());
    EXPECT_FALSE(page_->ui()->export_sparams_button->isEnabled());
    EXPECT_TRUE(user_messages_.join("\n").contains("Calculation failed."))
        << user_messages_.join("\n").toStdString();
    const QString error =
        "Solver error: calculate: Error converting time step to S-parameters. " + c.cause;
    EXPECT_TRUE(std::any_of(outputs_.begin(), outputs_.end(), [&](const QString& line) {
      return line.startsWith(error);
    })) << outputs_.join("\n").toStdString();
  }
}

// A result the record holds only up to some frequency is shown and exported with words naming
// the band above it, through the solver's output next to the page: the example line driven by
// an 80 ps edge with 1 mV of noise (|S11| reached 29-63 from 10 GHz on, as success and without
// a word). Below the named frequency the line comes back within the noise's share; the clean
// record of the same step gets no words and the line exactly.
TEST_F(TimeToSnpRunTest, AResultWithWordsOnItsUnreliableBand) {
  ASSERT_TRUE(startSolver());
  const struct {
    const char* name;
    double noise;
    const char* words;
    double tolerance;
  } cases[] = {
      {"clean", 0.0, nullptr, 1e-6},
      {"1 mV", 1e-3,
       "The incident step's spectrum is too small above 0.55 GHz for the noise read from the "
       "record (0.97 mV rms): its share of the S-parameters exceeds 0.02 there and reaches 16 "
       "at 20.05 GHz. The S-parameters from 0.55 to 20.05 GHz are not reliable.",
       0.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openAndLoad(exampleLineCsv(erfStep(80e-12, 0.2e-9), c.noise));
    outputs_.clear();
    ASSERT_TRUE(calculate("20"));
    ASSERT_TRUE(page_->result() && page_->result()->getFreqDomainPn())
        << outputs_.join("\n").toStdString();
    EXPECT_TRUE(page_->ui()->export_sparams_button->isEnabled());
    EXPECT_EQ(curveTitles(page_->resultPlot()), QStringList({"S11", "S21"}));
    double named = std::numeric_limits<double>::infinity();
    if (c.words == nullptr) {
      EXPECT_TRUE(outputs_.isEmpty()) << outputs_.join("\n").toStdString();
    } else {
      ASSERT_EQ(outputs_.size(), 1) << outputs_.join("\n").toStdString();
      EXPECT_EQ(outputs_[0].toStdString(), c.words);
      named = 0.55e9;
    }
    EXPECT_LT(exampleLineError(page_->result()->getFreqDomainPn()->getMatrix(), named - 1.0),
              c.tolerance);
    // The exported file says it too, in a comment line that every reader skips.
    QTemporaryDir folder;
    const QString path = folder.filePath("filter.s2p");
    {
      orim_test::AnsweredQuestions answers;
      answers.answer(orim_test::Answer::saveFile(path));
      page_->ui()->export_sparams_button->click();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QList<QByteArray> comments;
    for (const QByteArray& line : lines)
      if (line.startsWith('!'))
        comments << line;
    EXPECT_EQ(comments, c.words ? QList<QByteArray>{QByteArray("! Warning: ") + c.words}
                                : QList<QByteArray>())
        << lines.mid(0, 3).join('\n').toStdString();
    Core::PortNetwork back;
    ASSERT_EQ(back.loadMatrixFromTouchstone(path), "");
    EXPECT_EQ(back.getMatrix().getFirstValues(),
              page_->result()->getFreqDomainPn()->getMatrix().getFirstValues());
  }
}

// "time,tdr,tdt" lines of 1 001 samples 10 ps apart: a TDR of `tdr` and a TDT of `tdt` (V, of
// the time in s).
QByteArray recordCsv(const std::function<double(double)>& tdr,
                     const std::function<double(double)>& tdt) {
  QByteArray csv;
  for (int j = 0; j < 1001; ++j) {
    const double t = j * time_to_snp_test::kDt;
    csv += QByteArray::number(t, 'g', 17) + ',' + QByteArray::number(tdr(t), 'g', 17) + ',' +
           QByteArray::number(tdt(t), 'g', 17) + '\n';
  }
  return csv;
}

// Through the page and the solver, words for the band the samples fold back onto and for a step
// away at the end of the incident samples, none where neither moves the S-parameters: a matched
// line of 1.005 ns (half a sample off the grid) driven by a 15 ps edge at sample 30.3, at the
// Nyquist stop the page sets (|S21| came out -2.77 dB at 49.95 GHz without a word), against
// the same line of 1 ns; a +10 % reflection centred at sample 102 with a 25 ps edge (refused as
// ringing), and a TDR whose level creeps by 12.5 mV from sample 60 to 260 (the same), at 20 GHz.
TEST_F(TimeToSnpRunTest, TheBandTheSamplesFoldAndAStepAwayAreNamed) {
  ASSERT_TRUE(startSolver());
  const auto edge = erfStep(15e-12, 303e-12);
  const auto slower = erfStep(25e-12, 0.2e-9);
  const auto delay = [](double f, double tau) { return std::polar(1.0, -2 * M_PI * f * tau); };
  const struct {
    const char* name;
    QByteArray csv;
    const char* stop;  // nullptr: the page's own
    const char* words;
    std::function<std::complex<double>(double)> s11, s21;
    double tolerance;  // below the words; 0: not checked
  } cases[] = {
      {"a matched line half a sample off the grid",
       recordCsv(edge, [&](double t) { return edge(t - 1.005e-9); }), nullptr,
       "The samples, 10 ps apart, do not hold the incident step above 24.4 GHz: the part of its "
       "edge above their Nyquist frequency of 50 GHz folds back onto the band, and with the "
       "device's delays off the sample grid it takes more than 0.02 of the S-parameters there "
       "and up to 1.2 at 49.95 GHz. The S-parameters from 24.4 to 49.95 GHz are not reliable.",
       [](double) { return std::complex<double>(); }, [&](double f) { return delay(f, 1.005e-9); },
       0.021},
      {"a matched line on the grid", recordCsv(edge, [&](double t) { return edge(t - 1e-9); }),
       nullptr, nullptr, [](double) { return std::complex<double>(); },
       [&](double f) { return delay(f, 1e-9); }, 1e-6},
      {"a reflection at sample 102",
       recordCsv([&](double t) { return slower(t) + 0.1 * slower(t - 0.82e-9); },
                 [&](double t) { return slower(t - 1e-9); }),
       "20", nullptr, [&](double f) { return 0.1 * delay(f, 0.82e-9); },
       [&](double f) { return delay(f, 1e-9); }, 5e-4},
      {"a creeping level",
       recordCsv(
           [&](double t) {
             return slower(t) +
                    12.5e-3 * std::clamp((t / time_to_snp_test::kDt - 60) / 200, 0.0, 1.0);
           },
           [&](double t) { return slower(t - 1e-9); }),
       "20",
       "The TDR waveform moves away from 0.25 V from 0.6 ns on and is 2.4 mV off it at sample "
       "100 (0.99 ns), the last the incident step is taken from: what the incident samples hold "
       "of that step away (a reflection, or a level that creeps) counts as incident and takes "
       "more than 0.02 of the S-parameters above ",
       nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    openAndLoad(c.csv);
    outputs_.clear();
    ASSERT_TRUE(
        calculate(c.stop != nullptr ? QString(c.stop) : page_->ui()->stop_freq_lineedit->text()));
    ASSERT_TRUE(page_->result() && page_->result()->getFreqDomainPn())
        << outputs_.join("\n").toStdString();
    double named = std::numeric_limits<double>::infinity();
    if (c.words == nullptr) {
      EXPECT_TRUE(outputs_.isEmpty()) << outputs_.join("\n").toStdString();
    } else {
      ASSERT_EQ(outputs_.size(), 1) << outputs_.join("\n").toStdString();
      EXPECT_TRUE(outputs_[0].startsWith(c.words)) << outputs_[0].toStdString();
      const QString marker = QStringLiteral("The S-parameters from ");
      named = outputs_[0]
                  .mid(outputs_[0].indexOf(marker) + marker.size())
                  .section(' ', 0, 0)
                  .toDouble() *
              1e9;
    }
    if (c.tolerance == 0)
      continue;
    const PelzoParameterMatrix& m = page_->result()->getFreqDomainPn()->getMatrix();
    double worst = 0.0;
    for (size_t p = 0; p < m.getNumFreqs() && m.getFreq()[p] < named * (1 - 1e-12); ++p) {
      const double f = m.getFreq()[p];
      worst = std::max({worst, std::abs(m.getComplex(0, 0, p) - c.s11(f)),
                        std::abs(m.getComplex(1, 0, p) - c.s21(f))});
    }
    EXPECT_LT(worst, c.tolerance);
  }
}

// Through the page and the solver, a departure 0.12 ns after a 50 ps edge: from a section of
// +10 % (the TDT a matched line after it, without the departure) it is refused in the
// reflection's words (it came out 0.20 off, with gain words from 2.8 GHz); where the TDT is a
// slow edge of 120 ps it cannot tell, and words name the band. A section of -10 % 0.10 ns after
// an 80 ps edge merges with the edge (it came out 0.058 off below gain words from 0.5 GHz): it
// is refused in the words of a TDR that turns away before it has come within the band.
TEST_F(TimeToSnpRunTest, AnEarlyDepartureIsToldByTheTdt) {
  ASSERT_TRUE(startSolver());
  const auto edge = erfStep(50e-12, 0.2e-9);
  const auto slow = erfStep(120e-12, 0.2e-9);
  const auto departure = [&](double t) {
    return edge(t) + 0.1 * (edge(t - 0.12e-9) - edge(t - 0.32e-9));
  };
  const auto edge80 = erfStep(80e-12, 0.2e-9);
  const struct {
    QByteArray csv;
    const char* leaves;
  } refused[] = {
      {recordCsv(departure, [&](double t) { return edge(t - 1e-9); }),
       "leaves 0.25 V (within 1 %) at 0.3 ns, before sample 100 (0.99 ns),"},
      {recordCsv(
           [&](double t) { return edge80(t) - 0.1 * (edge80(t - 0.1e-9) - edge80(t - 0.3e-9)); },
           [&](double t) { return edge80(t - 1e-9); }),
       "turns away from 0.25 V at 0.27 ns, 0.07 ns after its edge and before it has come within "
       "1 % of that level,"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.leaves);
    openAndLoad(c.csv);
    outputs_.clear();
    ASSERT_TRUE(calculate("20"));
    EXPECT_FALSE(page_->result());
    const QString error = QStringLiteral(
                              "Solver error: calculate: Error converting time step to "
                              "S-parameters. The conversion takes the incident step as the first "
                              "100 TDR samples held at 0.25 V, but the TDR waveform %1 and the "
                              "TDT does not show that departure, as it would the incident step's "
                              "own aberrations")
                              .arg(c.leaves);
    EXPECT_TRUE(std::any_of(outputs_.begin(), outputs_.end(), [&](const QString& line) {
      return line.startsWith(error);
    })) << outputs_.join("\n").toStdString();
  }

  openAndLoad(recordCsv(departure, [&](double t) { return slow(t - 1e-9); }));
  outputs_.clear();
  ASSERT_TRUE(calculate("20"));
  ASSERT_TRUE(page_->result() && page_->result()->getFreqDomainPn())
      << outputs_.join("\n").toStdString();
  ASSERT_EQ(outputs_.size(), 1) << outputs_.join("\n").toStdString();
  EXPECT_TRUE(outputs_[0].startsWith(
      "The TDR waveform leaves 0.25 V at 0.3 ns, 0.1 ns after its edge, and the TDT does not tell "
      "whether that is the incident step's own aberration, which passes through the device, or "
      "what the device reflects, which counts as incident: as a reflection it takes more than "
      "0.02 of the S-parameters above "))
      << outputs_[0].toStdString();
}

TEST_F(TimeToSnpRunTest, ALostSolverFailsTheCalculation) {
  openAndLoad(time_to_snp_test::waveformCsv(200001));
  ASSERT_TRUE(startSolver());
  page_->ui()->stop_freq_lineedit->setText("50");
  page_->ui()->calculate_button->click();
  TimeToSnpCalculateJob* job = page_->job();
  ASSERT_TRUE(job);
  JobResult finished(*job);
  killSolver();
  ASSERT_TRUE(finished.wait());
  EXPECT_FALSE(finished.all_ok());
  EXPECT_FALSE(page_->result());
  EXPECT_TRUE(user_messages_.join("\n").contains("Calculation failed."));
}

// The user's Stop is the user's choice, not a fault: "Calculation aborted." and no red
// "Calculation failed." after it.
TEST_F(TimeToSnpRunTest, TheUsersStopIsNoFailure) {
  openAndLoad(time_to_snp_test::waveformCsv(200001));
  ASSERT_TRUE(startSolver());
  page_->ui()->stop_freq_lineedit->setText("50");
  page_->ui()->calculate_button->click();
  TimeToSnpCalculateJob* job = page_->job();
  ASSERT_TRUE(job);
  JobResult finished(*job);
  SolverJob::noteStopByUser();
  killSolver();
  ASSERT_TRUE(finished.wait());
  EXPECT_FALSE(finished.all_ok());
  EXPECT_TRUE(job->stoppedByUser());
  EXPECT_FALSE(page_->result());
  const QString messages = user_messages_.join("\n");
  EXPECT_TRUE(messages.contains("Calculation aborted.")) << messages.toStdString();
  EXPECT_FALSE(messages.contains("Calculation failed.")) << messages.toStdString();

  // The next run that loses its solver without a Stop is a failure again.
  ASSERT_TRUE(waitConnected());
  page_->ui()->calculate_button->click();
  job = page_->job();
  ASSERT_TRUE(job);
  JobResult lost(*job);
  killSolver();
  ASSERT_TRUE(lost.wait());
  EXPECT_FALSE(job->stoppedByUser());
  EXPECT_TRUE(user_messages_.join("\n").contains("Calculation failed."));
}

// The shipped example with the page's own settings: a 60 ohm line of 200 ps behind a matched
// lead, whose |S11| peaks at 2G / (1 + G^2) where its round trip is half a period and vanishes
// where it is a whole one, with |S21| at (1 - G^2) / (1 + G^2) and 1 there.
TEST_F(TimeToSnpRunTest, TheExampleLineWithTheDefaultSettings) {
  ASSERT_TRUE(startSolver());
  tool_ = ToolBase::create("time_to_snp").dynamicCast<TimeToSnpTool>();
  ASSERT_TRUE(tool_);
  ASSERT_TRUE(tool_->run());
  page_ = tool_->page();
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(ORIM_SOURCE_DIR "/examples/time_to_snp_line.csv"));
    page_->ui()->input_csv_browse_button->click();
  }
  ASSERT_EQ(page_->settings()->getTime().size(), 1001);
  outputs_.clear();
  page_->ui()->calculate_button->click();
  ASSERT_TRUE(page_->job());
  JobResult finished(*page_->job());
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  ASSERT_TRUE(page_->result() && page_->result()->getFreqDomainPn());
  // The record holds its step up to the Nyquist frequency: no words.
  EXPECT_TRUE(outputs_.isEmpty()) << outputs_.join("\n").toStdString();
  const PelzoParameterMatrix& m = page_->result()->getFreqDomainPn()->getMatrix();
  // Up to the waveform's Nyquist frequency (50 GHz) in steps of 50 MHz.
  ASSERT_EQ(m.getNumFreqs(), 999u);
  EXPECT_NEAR(m.getFreq().back(), 49.95e9, 1e3);
  const double g = 10.0 / 110.0;
  const struct {
    double ghz, s11, s21;
  } points[] = {{1.25, 2 * g / (1 + g * g), (1 - g * g) / (1 + g * g)},
                {2.5, 0.0, 1.0},
                {3.75, 2 * g / (1 + g * g), (1 - g * g) / (1 + g * g)}};
  for (const auto& point : points) {
    const size_t p = size_t(std::lround(point.ghz / 0.05)) - 1;
    ASSERT_NEAR(m.getFreq()[p], point.ghz * 1e9, 1e3);
    EXPECT_NEAR(std::abs(m.getComplex(0, 0, p)), point.s11, 2e-3) << point.ghz;
    EXPECT_NEAR(std::abs(m.getComplex(1, 0, p)), point.s21, 2e-3) << point.ghz;
  }
}

// The example's 60 ohm line of 200 ps behind a matched lead of 600 ps, driven by an
// instrument's step: a 30 ps edge at 0.2 ns that rings at 3 % and dies away by 0.7 ns, inside
// the first 100 samples, which the conversion keeps as measured. The line comes back as its
// closed form, S11 = G (1 - D^2) / (1 - G^2 D^2) L^2 and S21 = (1 - G^2) D / (1 - G^2 D^2) L.
TEST_F(TimeToSnpRunTest, TheExampleLineDrivenByARingingStep) {
  ASSERT_TRUE(startSolver());
  const auto step = [](double t) {
    const long j = std::lround(t / time_to_snp_test::kDt);
    if (j <= 20)
      return 0.0;
    if (j < 23)
      return 0.125 * (1.0 - std::cos(M_PI * (j - 20) / 3.0));
    return 0.25 * (1.0 + 0.03 * std::exp(-(j - 23) / 5.0) * std::sin(2 * M_PI * (j - 23) / 8.0));
  };
  openAndLoad(exampleLineCsv(step));
  ASSERT_TRUE(calculate("20"));
  ASSERT_TRUE(page_->result() && page_->result()->getFreqDomainPn())
      << outputs_.join("\n").toStdString();
  const PelzoParameterMatrix& m = page_->result()->getFreqDomainPn()->getMatrix();
  ASSERT_EQ(m.getNumFreqs(), 401u);  // 50 MHz steps up to 20.05 GHz
  EXPECT_LT(exampleLineError(m), 1e-6);
}

}  // namespace
