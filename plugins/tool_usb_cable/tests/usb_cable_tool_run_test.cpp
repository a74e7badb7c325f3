// The USB cable page's calculation and TDR jobs against the built orim as solver: the page is
// driven offscreen, the jobs run in the real solver process, and what the workbench sends is
// read back from the channel.
#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "core/usb_cable/usb_cable.h"
#include "core/usb_cable/usb_cable_algo.h"
#include "ide/public/solver_job_serializer.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_tdr_tdt/tdr_tdt_job.h"
#include "plugins/tool_usb_cable/tests/usb_cable_test_page.h"
#include "plugins/tool_usb_cable/usb_cable_jobs.h"

#include <QCheckBox>
#include <QFile>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/stored_forms.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using orim_test::JobResult;
using usb_cable_test::curveTitles;
using usb_cable_test::rowWidget;

const char kBusy[] = "The solver is busy; try again when the running calculation has ended.";

// What the workbench hands to the channel: every data chunk and script, decoded.
struct SentMessages {
  QList<QSharedPointer<DataChunkMessage>> chunks;
  QStringList scripts;
  void clear() {
    chunks.clear();
    scripts.clear();
  }
  QList<qint32> ids() const {
    QList<qint32> list;
    for (const auto& chunk : chunks) list << chunk->getDataId();
    return list;
  }
};

QString golden(const char* name) {
  QFile file(QStringLiteral(ORIM_SOURCE_DIR "/plugins/tool_usb_cable/tests/data/") +
             QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

class UsbCableToolRunTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    tool_ = usb_cable_test::openPage(page_);
    ASSERT_TRUE(tool_);
    ui_ = tool_->ui();
  }
  void TearDown() override {
    tool_.reset();
    SolverSessionTest::TearDown();
  }

  bool start() {
    if (!startSolver())
      return false;
    QObject::connect(server_.get(), &LocalSocketController::workerSendParcel, server_.get(),
                     [this](const QByteArray& parcel, bool with_size) {
                       const LocalMessagePtr message =
                           LocalMessage::createFromData(with_size ? parcel.mid(8) : parcel);
                       if (!message)
                         return;
                       if (message->getType() == LocalMessage::DataChunk)
                         sent_.chunks << message.staticCast<DataChunkMessage>();
                       else if (message->getType() == LocalMessage::Script)
                         sent_.scripts << message.staticCast<ScriptMessage>()->getScript();
                     });
    return true;
  }

  // Presses Calculate and waits for the job's end; false when no job ended.
  bool calculate(bool* all_ok = nullptr) {
    QTest::mouseClick(ui_->calculate_button, Qt::LeftButton);
    if (!tool_->calculateJob())
      return false;
    JobResult finished(*tool_->calculateJob());
    const bool ended = finished.wait(120000);
    if (all_ok != nullptr)
      *all_ok = finished.all_ok();
    return ended;
  }
  // Calls Calculate TDR and waits until the chain is over.
  bool calculateTdr() {
    tool_->onCalculateTdrClicked();
    return waitUntil(
        [this] { return !tool_->tdrJobSerializer() || tool_->tdrJobSerializer()->index == -1; },
        120000);
  }

  // Verdicts by row label.
  QMap<QString, QString> verdicts() const {
    QMap<QString, QString> rows;
    QStandardItemModel* model = tool_->reportTableModel();
    for (int r = 0; r < model->rowCount(); ++r)
      rows.insert(model->verticalHeaderItem(r)->text(), model->item(r, 2)->text());
    return rows;
  }

  void check(int file_type, bool checked = true) {
    rowWidget<QCheckBox>(*tool_, "file_plot_checkbox_", file_type)->setChecked(checked);
  }

  QSharedPointer<UsbCableTool> tool_;
  QPointer<QWidget> page_;
  Ui_UsbCableWidget* ui_ = nullptr;
  SentMessages sent_;
};

TEST_F(UsbCableToolRunTest, CalculateSendsTheFileSetAndFillsTheReportTable) {
  ASSERT_TRUE(start());
  const QString cable_a = usb_cable_test::writeCable(folder_.filePath("a"), orim_test::usbCableA(),
                                                     2000, Core::PortNetwork::PortOrderOddEven);
  usb_cable_test::loadFolder(*tool_, cable_a);
  ASSERT_TRUE(ui_->calculate_button->isEnabled());
  bool all_ok = false;
  ASSERT_TRUE(calculate(&all_ok)) << solverFiles().toStdString();
  EXPECT_TRUE(all_ok);

  // Settings, count and the networks in file-type order, then the script as written.
  QList<qint32> ids;
  for (qint32 id = 1; id <= 17; ++id) ids << id;
  ASSERT_EQ(sent_.ids(), ids);
  Core::UsbCableSettings settings;
  settings.setComplianceType(-1);
  DataChunkMessage::getData(*sent_.chunks[0], settings);
  EXPECT_EQ(settings.getComplianceType(), 0);
  qint32 count = 0;
  DataChunkMessage::getData(*sent_.chunks[1], count);
  EXPECT_EQ(count, 15);
  for (int file_type = 0; file_type < 15; ++file_type) {
    PortNetworkPtr network;
    DataChunkMessage::getData(*sent_.chunks[file_type + 2], network);
    ASSERT_TRUE(network);
    EXPECT_EQ(network->getName(), Core::UsbCable::getFileTypeName(file_type) + ".s4p");
    EXPECT_EQ(network->getMatrix(), tool_->inputPns().value(file_type)->getMatrix());
  }
  ASSERT_EQ(sent_.scripts.size(), 1);
  EXPECT_EQ(sent_.scripts[0], LocalMessageComm::wrapScript(golden("calculate_file_set.js")));

  // The Results tab with the twelve rows of type 0, each passing.
  EXPECT_EQ(ui_->main_tabwidget->currentWidget(), ui_->result_tab);
  ASSERT_TRUE(tool_->result());
  QStandardItemModel* model = tool_->reportTableModel();
  ASSERT_EQ(model->rowCount(), 12);
  ASSERT_EQ(model->columnCount(), 3);
  EXPECT_EQ(model->horizontalHeaderItem(0)->text(), "Value");
  EXPECT_EQ(model->horizontalHeaderItem(1)->text(), "Criterion");
  EXPECT_EQ(model->horizontalHeaderItem(2)->text(), "Pass / Fail");
  const Core::UsbCableReportTable table = tool_->result()->getReportTable(*tool_->settings());
  for (int r = 0; r < 12; ++r) {
    EXPECT_EQ(model->verticalHeaderItem(r)->text(), table[r + 1][0]) << r;
    EXPECT_EQ(model->item(r, 0)->text(), table[r + 1][1]) << r;
    EXPECT_EQ(model->item(r, 2)->text(), "Pass") << table[r + 1][0].toStdString();
  }
  EXPECT_FALSE(tool_->resultPlot()->getCurves().empty());
  const QMap<QString, QString> passing = verdicts();

  // The exports of the result: both offered, and the table written is the result's.
  EXPECT_TRUE(ui_->export_report_table_button->isEnabled());
  EXPECT_TRUE(ui_->export_full_report_button->isEnabled());
  const QString csv = folder_.filePath("report_table.csv");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(orim_test::Answer::saveFile(csv));
    QTest::mouseClick(ui_->export_report_table_button, Qt::LeftButton);
  }
  QFile csv_file(csv);
  ASSERT_TRUE(csv_file.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv_file.readAll(), tool_->result()->getReportTableCsv(*tool_->settings()).toUtf8());

  // A one-point network: the script fails in the solver, the job still ends with success, and
  // the page keeps no result: the earlier table, verdict and plot are not this input's.
  auto one_point = PortNetworkPtr::create();
  one_point->setMatrix(
      orim_test::makeMatrix(4, std::vector<double>{1e9},
                            [](int, int, double) { return std::complex<double>(0.1); }),
      true);
  one_point->setName("one_point.s4p");
  tool_->setFileInput(one_point, 4);
  tool_->updateWidgetStates();
  outputs_.clear();
  ASSERT_TRUE(calculate(&all_ok));
  EXPECT_TRUE(all_ok);
  EXPECT_TRUE(
      outputs_.contains("Solver error: calculateUsb31TypeC: Error calculating results "
                        "for USB. Empty or invalid matrix supplied."))
      << outputs_.join('|').toStdString();
  EXPECT_FALSE(tool_->result());
  EXPECT_TRUE(verdicts().isEmpty());
  EXPECT_TRUE(tool_->resultPlot()->getCurves().empty());
  EXPECT_FALSE(ui_->export_report_table_button->isEnabled());
  EXPECT_FALSE(ui_->export_full_report_button->isEnabled());

  // A good run, then the solver dies during the next one: that run's end leaves no result
  // either, and the page stays on the Results tab.
  tool_->setFileInput(
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(2000),
                              Core::PortNetwork::PortOrderOddEven)[4],
      4);
  ASSERT_TRUE(calculate(&all_ok));
  ASSERT_EQ(verdicts(), passing);
  QTest::mouseClick(ui_->calculate_button, Qt::LeftButton);
  ASSERT_TRUE(tool_->calculateJob());
  {
    JobResult finished(*tool_->calculateJob());
    killSolver();
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_FALSE(finished.all_ok());
  }
  EXPECT_TRUE(verdicts().isEmpty());
  EXPECT_TRUE(tool_->resultPlot()->getCurves().empty());
  EXPECT_EQ(ui_->main_tabwidget->currentWidget(), ui_->result_tab);

  // Cable B on a new solver fails exactly its faulty rows.
  const QString cable_b = usb_cable_test::writeCable(folder_.filePath("b"), orim_test::usbCableB(),
                                                     2000, Core::PortNetwork::PortOrderOddEven);
  usb_cable_test::loadFolder(*tool_, cable_b);
  EXPECT_EQ(tool_->reportTableModel()->rowCount(), 0);  // new inputs drop the result
  ASSERT_TRUE(waitConnected());
  ASSERT_TRUE(calculate(&all_ok));
  EXPECT_TRUE(all_ok);
  const QStringList failing = {"ILfit@2.5GHz, dB", "ILfit@5.0GHz, dB",   "ILfit@10.0GHz, dB",
                               "INEXT, dB",        "D+/D- IL@50MHz, dB", "SCD12/SCD21, dB"};
  const QMap<QString, QString> rows = verdicts();
  ASSERT_EQ(rows.size(), 12);
  for (auto it = rows.cbegin(); it != rows.cend(); ++it)
    EXPECT_EQ(it.value(), failing.contains(it.key()) ? "Fail" : "Pass") << it.key().toStdString();
}

TEST_F(UsbCableToolRunTest, TwelvePortInputAndRefusedFileSets) {
  ASSERT_TRUE(start());
  auto twelve = PortNetworkPtr::create();
  twelve->setMatrix(orim_test::makeMatrix(12, orim_test::usbCableFrequencies(100),
                                          [](int r, int c, double) {
                                            return std::complex<double>(r == c ? 0.05 : 0.01);
                                          }),
                    true);
  const QString file = folder_.filePath("cable.s12p");
  ASSERT_EQ(twelve->saveMatrixToTouchstone(file, false, Core::PortNetwork::ExportAsStored), "");
  ui_->vna_12ports_radio->click();
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(orim_test::Answer::openFile(file));
    ui_->input_s12p_browse_button->click();
  }
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_EQ(sent_.ids(), (QList<qint32>{1, 2}));
  PortNetworkPtr network;
  DataChunkMessage::getData(*sent_.chunks[1], network);
  ASSERT_TRUE(network);
  EXPECT_EQ(network->getNumPorts(), 12);
  ASSERT_EQ(sent_.scripts.size(), 1);
  EXPECT_EQ(sent_.scripts[0], LocalMessageComm::wrapScript(golden("calculate_12_port.js")));

  // Fourteen networks, or no 12-port network: a soft assertion and nothing sent.
  sent_.clear();
  const QVector<PortNetworkPtr> cable =
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(20),
                              Core::PortNetwork::PortOrderOddEven);
  QMap<int, PortNetworkPtr> fourteen;
  for (int file_type = 0; file_type < 14; ++file_type) fourteen.insert(file_type, cable[file_type]);
  UsbCableCalculateJob job;
  JobResult finished(job);
  const auto settings = QSharedPointer<Core::UsbCableSettings>::create();
  EXPECT_FALSE(job.executeCalculateUsb31TypeC(fourteen, settings));
  EXPECT_FALSE(job.executeCalculateUsb31TypeC(PortNetworkPtr(), settings));
  QCoreApplication::processEvents();
  EXPECT_TRUE(logText().contains("numFilesValidForComplianceType")) << logText().toStdString();
  EXPECT_TRUE(logText().contains("input_s12p"));
  EXPECT_TRUE(sent_.chunks.isEmpty());
  EXPECT_TRUE(sent_.scripts.isEmpty());
  EXPECT_EQ(finished.count(), 0);
}

// The passing cable as one 12-port with the first pair's ends as D1 and D2, read in the order
// "1->N+1": the pair's rows equal the fifteen-file run's, the others have no value and read
// "Not computed", and the verdict under the table names them. The same file in the other
// order, and the cable laid out as six lines, are refused in the output and give no result.
TEST_F(UsbCableToolRunTest, TheCableAsOneTwelvePortFile) {
  ASSERT_TRUE(start());
  const QVector<PortNetworkPtr> cable =
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(2000),
                              Core::PortNetwork::PortOrderOddEven);
  Core::UsbCableResult fifteen;
  {
    QVector<PortNetworkPtr> copies;
    for (const PortNetworkPtr& network : cable) copies << network->clone();
    Core::usbCableCalculate31TypeC(copies, Core::UsbCableSettings(), fifteen);
  }
  const Core::UsbCableReportTable fifteen_rows = fifteen.getReportTable(Core::UsbCableSettings());
  const QString pair_ends = folder_.filePath("pair_ends.s12p");
  const QString six_lines = folder_.filePath("six_lines.s12p");
  ASSERT_EQ(orim_test::makeUsbCable12Port(cable, orim_test::kUsbCablePairEndsLayout)
                ->saveMatrixToTouchstone(pair_ends, false, Core::PortNetwork::ExportAsStored),
            "");
  ASSERT_EQ(orim_test::makeUsbCable12Port(cable, orim_test::kUsbCableSixLineLayout)
                ->saveMatrixToTouchstone(six_lines, false, Core::PortNetwork::ExportAsStored),
            "");
  ui_->vna_12ports_radio->click();
  const auto load = [this](const QString& file) {
    orim_test::AnsweredQuestions answers;
    answers.answer(orim_test::Answer::openFile(file));
    ui_->input_s12p_browse_button->click();
  };
  load(pair_ends);
  ui_->port_order_s12p_combo->setCurrentIndex(1);
  bool all_ok = false;
  ASSERT_TRUE(calculate(&all_ok)) << solverFiles().toStdString();
  EXPECT_TRUE(all_ok);
  ASSERT_TRUE(tool_->result()) << outputs_.join('|').toStdString();
  QStandardItemModel* model = tool_->reportTableModel();
  ASSERT_EQ(model->rowCount(), 12);
  const QStringList computed = {"ILfit@2.5GHz, dB", "ILfit@5.0GHz, dB", "ILfit@10.0GHz, dB",
                                "IMR, dB",          "IRL, dB",          "SCD12/SCD21, dB"};
  QStringList unrated;
  for (int r = 0; r < 12; ++r) {
    const QString label = model->verticalHeaderItem(r)->text();
    ASSERT_EQ(label, fifteen_rows[r + 1][0]);
    if (computed.contains(label)) {
      EXPECT_EQ(model->item(r, 0)->text(), fifteen_rows[r + 1][1]) << label.toStdString();
      EXPECT_EQ(model->item(r, 2)->text(), "Pass") << label.toStdString();
    } else {
      EXPECT_EQ(model->item(r, 0)->text(), "") << label.toStdString();
      EXPECT_EQ(model->item(r, 1)->text(), fifteen_rows[r + 1][2]) << label.toStdString();
      EXPECT_EQ(model->item(r, 2)->text(), "Not computed") << label.toStdString();
      unrated << label;
    }
  }
  EXPECT_EQ(unrated.size(), 6);
  EXPECT_TRUE(ui_->report_verdict_label->isVisibleTo(page_));
  EXPECT_EQ(ui_->report_verdict_label->text(),
            "Not rated, since the input holds no data for them: " + unrated.join("; ") +
                ". Every criterion that was computed passes.");
  EXPECT_TRUE(outputs_.join('|').contains(
      "\"pair_ends.s12p\" gives the figures of its first SuperSpeed pair only; not rated: " +
      unrated.join("; ") + "."))
      << outputs_.join('|').toStdString();

  ASSERT_FALSE(curveTitles(*tool_->resultPlot()).isEmpty());

  // The default order "1->2, ..." pairs other lines; six lines put D1 and D2 at one end. A
  // refused run leaves no result on the page: the last run's table, verdict and plot go.
  const struct {
    QString file;
    int order_index;
    const char* words;
  } refused[] = {
      {pair_ends, 0,
       "\"pair_ends.s12p\": the single 12-port file is read with the first SuperSpeed pair from "
       "D1 (ports 1 and 3) to D2 (ports 5 and 7) in port order 1→2, 3→4, …, 11→12, but"},
      {six_lines, 1,
       "\"six_lines.s12p\": the single 12-port file is read with the first SuperSpeed pair from "
       "D1 (ports 1 and 2) to D2 (ports 3 and 4) in port order 1→7, 2→8, …, 6→12, but at 10 MHz "
       "the path from D1 to D2 carries -50.0 dB"},
  };
  for (const auto& c : refused) {
    load(c.file);
    ui_->port_order_s12p_combo->setCurrentIndex(c.order_index);
    outputs_.clear();
    ASSERT_TRUE(calculate(&all_ok));
    EXPECT_TRUE(all_ok);
    EXPECT_FALSE(tool_->result());
    EXPECT_TRUE(outputs_.join('|').contains(QString::fromUtf8(c.words)))
        << outputs_.join('|').toStdString();
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(ui_->report_verdict_label->isVisibleTo(page_));
    EXPECT_TRUE(curveTitles(*tool_->resultPlot()).isEmpty());
    EXPECT_FALSE(ui_->export_report_table_button->isEnabled());
  }
}

// The fifteen files stored as Z and as S at 75 ohm give the S files' report table.
TEST_F(UsbCableToolRunTest, FileSetsStoredAsZOrAt75Ohm) {
  ASSERT_TRUE(start());
  const QVector<PortNetworkPtr> cable =
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(2000),
                              Core::PortNetwork::PortOrderOddEven);
  QMap<QString, Core::UsbCableReportTable> tables;
  for (const QString form : {"S", "Z", "S at 75 ohm"}) {
    const QString folder = folder_.filePath(QString(form).replace(' ', '_'));
    QDir().mkpath(folder);
    QVector<PortNetworkPtr> stored;
    for (const PortNetworkPtr& network : cable) stored << orim_test::storedAs(network, form);
    orim_test::writeUsbCableFiles(stored, folder);
    usb_cable_test::loadFolder(*tool_, folder);
    bool all_ok = false;
    ASSERT_TRUE(calculate(&all_ok)) << solverFiles().toStdString();
    ASSERT_TRUE(tool_->result()) << form.toStdString() << outputs_.join('|').toStdString();
    tables.insert(form, tool_->result()->getReportTable(*tool_->settings()));
    EXPECT_EQ(ui_->report_verdict_label->text(), "Pass: the cable meets every criterion.");
  }
  EXPECT_EQ(tables.value("Z"), tables.value("S"));
  EXPECT_EQ(tables.value("S at 75 ohm"), tables.value("S"));
}

// A file without a mixed-mode form of its type (here H, which has no S form to take it from)
// stays single-ended in the page's views, with the refusal in the output.
TEST_F(UsbCableToolRunTest, AFileWithoutAMixedModeFormStaysSingleEndedInWords) {
  ASSERT_TRUE(start());
  const QVector<PortNetworkPtr> cable =
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(200),
                              Core::PortNetwork::PortOrderOddEven);
  PortNetworkPtr h = cable[0]->clone();
  PelzoParameterMatrix m = h->getMatrix();
  m.setParameterType(ParameterH);
  h->setMatrix(m, true);
  tool_->setFileInput(h, 0);
  ASSERT_TRUE(tool_->mixedModeInputPns().value(0));
  EXPECT_EQ(tool_->mixedModeInputPns().value(0)->getMatrix().getPortDefinitionType(),
            PortDefinitionSingleEnded);
  EXPECT_TRUE(user_messages_.join('|').contains(
      "Error converting port order to sequential to apply the default mapping. H-parameters "
      "cannot be reordered"))
      << user_messages_.join('|').toStdString();
}

TEST_F(UsbCableToolRunTest, TdrChainPerFileWithItsPortOrder) {
  ASSERT_TRUE(start());
  // File type 0 reflects a flat 0.2 differentially; file type 11 is measured in sequential order.
  orim_test::UsbCableValues values = orim_test::usbCableA();
  values[0].reflection = 0.2;
  const std::vector<double> freqs = orim_test::usbCableFrequencies(2000);
  const QVector<PortNetworkPtr> odd_even =
      orim_test::makeUsbCable(values, freqs, Core::PortNetwork::PortOrderOddEven);
  const QVector<PortNetworkPtr> sequential =
      orim_test::makeUsbCable(values, freqs, Core::PortNetwork::PortOrderSequential);
  tool_->setFileInput(odd_even[0], 0);
  rowWidget<QComboBox>(*tool_, "file_port_order_combo_", 11)->setCurrentIndex(1);
  tool_->setFileInput(sequential[11], 11);
  tool_->updateWidgetStates();
  tool_->reloadMatrixWidget();
  check(0);
  check(11);
  ASSERT_TRUE(ui_->calculate_tdr_button->isEnabled());

  // While the first step runs, neither calculation starts.
  tool_->onCalculateTdrClicked();
  ASSERT_TRUE(tool_->tdrJob());
  TdrTdtJob* first = tool_->tdrJob();
  user_messages_.clear();
  tool_->onCalculateClicked();
  EXPECT_FALSE(tool_->onCalculateTdrClicked());
  EXPECT_EQ(tool_->tdrJob(), first);
  EXPECT_EQ(tool_->calculateJob(), nullptr);
  EXPECT_EQ(
      user_messages_.count(QStringLiteral("%1 %2").arg(int(MessageLevel::Warning)).arg(kBusy)), 2)
      << user_messages_.join('|').toStdString();
  ASSERT_TRUE(waitUntil([this] { return tool_->tdrJobSerializer()->index == -1; }, 120000))
      << solverFiles().toStdString();

  // Two jobs in file-type order, each with its own settings and network.
  ASSERT_EQ(sent_.ids(), (QList<qint32>{1, 2, 1, 2}));
  ASSERT_EQ(sent_.scripts.size(), 2);
  const struct {
    int file_type;
    qint32 source2;
  } expected[] = {{0, 3}, {11, 2}};
  for (int job = 0; job < 2; ++job) {
    Core::TdrTdtSettings settings;
    DataChunkMessage::getData(*sent_.chunks[2 * job], settings);
    EXPECT_EQ(settings.channel_ports_, (QMap<qint32, qint32>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    EXPECT_EQ(settings.simulation_type_, Core::TdrTdtSettings::Differential);
    EXPECT_EQ(settings.source1_channel_, 1);
    EXPECT_EQ(settings.source2_channel_, expected[job].source2) << job;
    EXPECT_EQ(settings.port_order_, expected[job].source2 == 3 ? 0 : 1);
    EXPECT_EQ(settings.rise_time_.value, 30.0);
    EXPECT_EQ(settings.rise_time_.unit, TimePs);
    EXPECT_EQ(settings.period_.value, 5.0);
    EXPECT_EQ(settings.period_.unit, TimeNs);
    EXPECT_EQ(settings.time_step_.value, 5.0);
    EXPECT_EQ(settings.time_step_.unit, TimePs);
    EXPECT_EQ(settings.amplitude_.value, 1.0);
    EXPECT_EQ(settings.tdt_enabled_channels_, (QVector<qint32>{1, 2, 3, 4}));
    PortNetworkPtr network;
    DataChunkMessage::getData(*sent_.chunks[2 * job + 1], network);
    ASSERT_TRUE(network);
    EXPECT_EQ(network->getMatrix(), tool_->inputPns().value(expected[job].file_type)->getMatrix());
  }
  EXPECT_EQ(sent_.scripts[0], LocalMessageComm::wrapScript(TdrTdtJob::script(1)));

  // The profiles under their file types' names; the flat reflection reads its impedance.
  const PlotWidget& plot = *tool_->tdrPlot();
  EXPECT_EQ(plot.getSettings()->plot_title_text_, "TDR Impedance");
  EXPECT_EQ(plot.getSettings()->getAxisTitleText(QwtPlot::xBottom), "Time (ns)");
  ASSERT_EQ(curveTitles(plot), (QStringList{"N1_Tx(L)_Tx(R)", "N12_Tx(R)_DD(L)"}));
  const QwtSeriesData<QPointF>* profile = plot.getCurves()[0].first->data();
  const double z = 100.0 * (1.0 + 0.2) / (1.0 - 0.2);
  int after = 0;
  for (size_t i = 0; i < profile->size(); ++i) {
    const QPointF p = profile->sample(i);
    if (p.x() <= 0.2)
      continue;
    ++after;
    ASSERT_NEAR(p.y(), z, 1.0) << p.x();
  }
  EXPECT_GT(after, 100);
  EXPECT_NEAR(profile->sample(profile->size() - 1).x(), 5.0, 0.01);

  // A third file: unchecking it removes its input and TDR curves, the others keep their names.
  tool_->setFileInput(odd_even[5], 5);
  check(5);
  sent_.clear();
  ASSERT_TRUE(calculateTdr());
  EXPECT_EQ(sent_.scripts.size(), 3);
  EXPECT_EQ(curveTitles(plot),
            (QStringList{"N1_Tx(L)_Tx(R)", "N6_Tx(L)_DD(L)", "N12_Tx(R)_DD(L)"}));
  EXPECT_EQ(curveTitles(*tool_->inputPlot()).size(), 3);
  check(5, false);
  EXPECT_EQ(curveTitles(plot), (QStringList{"N1_Tx(L)_Tx(R)", "N12_Tx(R)_DD(L)"}));
  EXPECT_FALSE(curveTitles(*tool_->inputPlot()).join('|').contains("N6_"));

  // Compliance type 3: no job, the plot stays as drawn.
  ui_->compliance_type_combo->setCurrentIndex(3);
  const int renders = tool_->tdrPlotRenders();
  sent_.clear();
  EXPECT_TRUE(tool_->onCalculateTdrClicked());
  QCoreApplication::processEvents();
  EXPECT_TRUE(sent_.scripts.isEmpty());
  EXPECT_EQ(tool_->tdrPlotRenders(), renders);
  EXPECT_EQ(curveTitles(plot).size(), 2);
}

TEST_F(UsbCableToolRunTest, TdrChainFailures) {
  ASSERT_TRUE(start());
  const std::vector<double> freqs = orim_test::usbCableFrequencies(400);
  const QVector<PortNetworkPtr> cable =
      orim_test::makeUsbCable(orim_test::usbCableA(), freqs, Core::PortNetwork::PortOrderOddEven);
  // The first file's script fails: one frequency point is no TDR input.
  auto one_point = PortNetworkPtr::create();
  one_point->setMatrix(
      orim_test::makeMatrix(4, std::vector<double>{1e9},
                            [](int, int, double) { return std::complex<double>(0.1); }),
      true);
  tool_->setFileInput(one_point, 0);
  tool_->setFileInput(cable[11], 11);
  check(0);
  check(11);
  ASSERT_TRUE(calculateTdr()) << solverFiles().toStdString();
  EXPECT_EQ(sent_.scripts.size(), 2);
  // The solver relays a script's output through its main thread, apart from the session's end:
  // on a loaded machine the error text may come after the chain is over.
  EXPECT_TRUE(waitUntil([this] { return outputs_.join('|').contains("Solver error: "); }, 60000))
      << outputs_.join('|').toStdString();
  ASSERT_EQ(tool_->tdrResults().size(), 2);
  EXPECT_FALSE(tool_->tdrResults()[0]);
  EXPECT_TRUE(tool_->tdrResults()[1]);
  EXPECT_EQ(curveTitles(*tool_->tdrPlot()), QStringList{"N12_Tx(R)_DD(L)"});

  // The family changes while the first step runs: the second finds no row and is skipped.
  tool_->setFileInput(cable[0], 0);
  sent_.clear();
  ASSERT_TRUE(tool_->onCalculateTdrClicked());
  ui_->compliance_type_combo->setCurrentIndex(3);
  ASSERT_TRUE(waitUntil([this] { return tool_->tdrJobSerializer()->index == -1; }, 120000));
  EXPECT_EQ(sent_.scripts.size(), 1);
  EXPECT_TRUE(curveTitles(*tool_->tdrPlot()).isEmpty());
  ui_->compliance_type_combo->setCurrentIndex(0);

  // The solver dies in the first step: the chain stops at once and the plot is drawn once.
  tool_->setFileInput(cable[0], 0);
  tool_->setFileInput(cable[11], 11);
  ASSERT_TRUE(waitConnected());
  sent_.clear();
  const int renders = tool_->tdrPlotRenders();
  const qint64 killed_pid = solverPid();
  ASSERT_TRUE(tool_->onCalculateTdrClicked());
  killSolver();
  ASSERT_TRUE(waitUntil(
      [this] { return !tool_->tdrJobSerializer() || tool_->tdrJobSerializer()->index == -1; },
      120000));
  // A second drawing could only come from handling the lost session late, which is over once
  // the new solver is connected: that, not a fixed pause, is how long the count must hold.
  ASSERT_TRUE(waitUntil([&] { return solverPid() != killed_pid && solverPid() != 0; }, 60000));
  ASSERT_TRUE(waitConnected());
  spinFor(50);
  EXPECT_EQ(tool_->tdrPlotRenders(), renders + 1);
  EXPECT_EQ(sent_.scripts.size(), 1);
}

// The two example folders with the page's default settings: each file is the synthetic cable's
// closed form on 200 points in the default port order, the passing cable passes every row with
// its loss law's -5.5 dB at 5 GHz, and the failing one fails the rows its faults break.
TEST_F(UsbCableToolRunTest, TheExampleCablesWithTheDefaultSettings) {
  ASSERT_TRUE(start());
  const struct {
    const char* folder;
    orim_test::UsbCableValues values;
    double il_at_5_ghz;
    QStringList failing;
  } cables[] = {
      {"usb_cable_pass", orim_test::usbCableA(), orim_test::usbCableLawA().lossDb(5.0), {}},
      {"usb_cable_fail",
       orim_test::usbCableB(),
       orim_test::usbCableLawB().lossDb(5.0),
       {"ILfit@2.5GHz, dB", "ILfit@5.0GHz, dB", "ILfit@10.0GHz, dB", "INEXT, dB",
        "D+/D- IL@50MHz, dB", "SCD12/SCD21, dB"}},
  };
  for (const auto& cable : cables) {
    SCOPED_TRACE(cable.folder);
    usb_cable_test::loadFolder(*tool_, QStringLiteral(ORIM_SOURCE_DIR "/examples/") + cable.folder);
    ASSERT_EQ(tool_->inputPns().size(), 15);
    const QVector<PortNetworkPtr> expected = orim_test::makeUsbCable(
        cable.values, orim_test::usbCableFrequencies(200), Core::PortNetwork::PortOrderOddEven);
    for (int file_type = 0; file_type < 15; ++file_type) {
      const PelzoParameterMatrix& loaded = tool_->inputPns().value(file_type)->getMatrix();
      const PelzoParameterMatrix& model = expected[file_type]->getMatrix();
      ASSERT_EQ(loaded.getNumFreqs(), 200u) << file_type;
      double worst = 0.0;
      for (size_t p = 0; p < 200; ++p)
        for (size_t r = 0; r < 4; ++r)
          for (size_t c = 0; c < 4; ++c)
            worst =
                std::max(worst, std::abs(loaded.getComplex(r, c, p) - model.getComplex(r, c, p)));
      EXPECT_LT(worst, 1e-6) << Core::UsbCable::getFileTypeName(file_type).toStdString();
    }
    ASSERT_TRUE(ui_->calculate_button->isEnabled());
    ASSERT_TRUE(waitConnected());
    bool all_ok = false;
    ASSERT_TRUE(calculate(&all_ok)) << solverFiles().toStdString();
    EXPECT_TRUE(all_ok);
    const QMap<QString, QString> rows = verdicts();
    ASSERT_EQ(rows.size(), 12);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
      EXPECT_EQ(it.value(), cable.failing.contains(it.key()) ? "Fail" : "Pass")
          << it.key().toStdString();
    ASSERT_TRUE(tool_->result());
    EXPECT_NEAR(tool_->result()->getIlFitAtNyquist(0).y(), cable.il_at_5_ghz, 0.1);
  }
}

}  // namespace
