// The time-domain and eye-diagram pages of the Analysis panel: channel assignment through the
// diagram, the rules that keep sources, simulation type and Calculate consistent, and the
// settings records built from the pages.
#include "libraries/support/errors.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/combo_box_items.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugins/common_tdr_tdt/tdr_tdt_block_view.h"
#include "plugins/tool_analysis/analysis_dock_widget.h"
#include "ui_analysis_dock_widget.h"

#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSet>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Reads in the C locale, so the decimal mark is a point whatever the system's language. Text that
// does not parse, an empty field included, gives 0.0 just like a typed 0, so validity has to be
// tested on the field itself.
double numberOf(const QLineEdit* edit) {
  bool ok = false;
  const double value = QLocale::c().toDouble(edit->text(), &ok);
  return ok ? value : 0.0;
}

// The unit is the code that fillUnitCombo stored as item data, not the row number, so the list can
// be reordered without changing the result.
TimeValue timeOf(const QLineEdit* edit, const QComboBox* unit) {
  return TimeValue{numberOf(edit), static_cast<TimeUnit>(unit->currentData().toInt())};
}

template <class Tag>
void fillUnitCombo(QComboBox* combo, const QVector<int>& codes) {
  for (int code : codes) combo->addItem(EnumBase<Tag>::getDisplayableName(code), code);
}

}  // namespace

// Must run once per panel: combo items are appended, so a second run would double them. The
// working record is made before the connections because the slots dereference it. The lists are
// filled before their signals are connected, since the first added item moves the index from -1 to
// 0 and would start a slot on half-built pages.
void AnalysisDockWidget::setupTimeAndEyePages() {
  const double max = std::numeric_limits<double>::max();
  const double eps = std::numeric_limits<double>::epsilon();
  for (QLineEdit* edit : {ui_->time_delay1_lineedit, ui_->time_delay2_lineedit})
    edit->setValidator(createCLocaleDoubleValidator(-max, max, this));
  // A delay may be zero or negative, but these four may not: their lower bound is the double
  // epsilon, about 2.2e-16 in the chosen unit, so 0 is out of range.
  for (QLineEdit* edit : {ui_->time_rise_time_lineedit, ui_->time_period_lineedit,
                          ui_->time_step_lineedit, ui_->time_amplitude_lineedit})
    edit->setValidator(createCLocaleDoubleValidator(eps, max, this));

  // Port 0 means that the channel is unassigned. All four keys exist from the start, so loops over
  // the map meet each channel.
  tdr_tdt_settings_.reset(new Core::TdrTdtSettings());
  tdr_tdt_settings_->setChannelPorts({{1, 0}, {2, 0}, {3, 0}, {4, 0}});

  channel_diagram_ = new TdrTdtBlockView(ui_->time_block_view_container);
  channel_diagram_->geometry()->block_width = 40.0;
  channel_diagram_->graphicsView()->scale(0.75, 0.75);
  connect(channel_diagram_, &TdrTdtBlockView::portChannelChanged, this,
          &AnalysisDockWidget::onTimePortChannelChange);
  connect(channel_diagram_, &TdrTdtBlockView::blockPortOrderChanged, this,
          &AnalysisDockWidget::onTimeBlockPortOrderChanged);

  for (qint32 type : Core::TdrTdtSettings::getSimulationTypes())
    ui_->time_simulation_type_combo->addItem(
        type == Core::TdrTdtSettings::Differential ? tr("Differential") : tr("Single-ended"), type);
  for (QComboBox* combo : {ui_->time_source1_channel_combo, ui_->time_source2_channel_combo})
    for (int k = 1; k <= 4; ++k) combo->addItem(tr("Channel %1").arg(k), k);
  for (QComboBox* combo :
       {ui_->time_delay1_unit_combo, ui_->time_delay2_unit_combo,
        ui_->time_add_ideal_line_unit_combobox, ui_->time_rise_time_unit_combo,
        ui_->time_period_unit_combo, ui_->time_step_unit_combo, ui_->eye_rise_fall_time_unit_combo})
    fillUnitCombo<Time>(combo, timeUnitComboValues());
  fillUnitCombo<Voltage>(ui_->time_amplitude_unit_combo, voltageUnitComboValues());
  fillUnitCombo<BitRate>(ui_->eye_data_rate_unit_combo, dataRateUnitComboValues());
  createPolarityIcons();

  connect(ui_->time_simulation_type_combo, QOverload<int>::of(&QComboBox::currentIndexChanged),
          this, &AnalysisDockWidget::updateWidgetStates);
  for (QComboBox* combo : {ui_->time_source1_channel_combo, ui_->time_source2_channel_combo})
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AnalysisDockWidget::onTimeSourceComboChanged);
  connect(ui_->time_auto_assign_channels_button, &QAbstractButton::clicked, this,
          &AnalysisDockWidget::onTimeAutoAssignChannelsClicked);
  connect(ui_->time_unassign_channels_button, &QAbstractButton::clicked, this,
          &AnalysisDockWidget::onTimeUnassignChannelsClicked);
  for (QLineEdit* edit : {ui_->time_rise_time_lineedit, ui_->time_period_lineedit,
                          ui_->time_step_lineedit, ui_->time_amplitude_lineedit,
                          ui_->eye_rise_fall_time_lineedit, ui_->eye_data_rate_lineedit})
    connect(edit, &QLineEdit::editingFinished, this, &AnalysisDockWidget::updateWidgetStates);
  connect(ui_->time_calculate_button, &QAbstractButton::clicked, this,
          &AnalysisDockWidget::timeCalculationRequested);
  connect(ui_->eye_calculate_button, &QAbstractButton::clicked, this,
          &AnalysisDockWidget::eyeCalculationRequested);
}

// Draws a rising edge in device pixels and flips it for the falling one. With an icon height of 16
// and a ratio of 2, h is 32 and c is 2: the pixmap is 64 by 32, the line runs from (6, 26) up to
// (24, 8) and on to (56, 8), and the icon size comes out as 32 by 16 logical pixels.
void AnalysisDockWidget::createPolarityIcons() {
  QComboBox* combo = ui_->time_polarization1_combo;
  const double ratio = combo->devicePixelRatioF();
  const int h = static_cast<int>(combo->iconSize().height() * ratio);
  const int c = h / 16;
  QPixmap pixmap(2 * h, h);
  pixmap.fill(Qt::white);
  {
    // The painter has its own block because it must be finished with the pixmap before the pixmap
    // is converted below.
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QBrush(Qt::darkBlue), 2 * c, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    QPainterPath path(QPointF(3 * c, h - 3 * c));
    path.lineTo(12 * c, 4 * c);
    path.lineTo(2 * h - 4 * c, 4 * c);
    painter.drawPath(path);
  }
  // Set only after painting: with the ratio already in place, the painter would take the
  // coordinates above as logical pixels and scale them by it.
  pixmap.setDevicePixelRatio(ratio);
  QPixmap falling = QPixmap::fromImage(pixmap.toImage().mirrored(false, true));
  falling.setDevicePixelRatio(ratio);
  const QIcon rising_icon(pixmap);
  const QIcon falling_icon(falling);
  const QSize icon_size(static_cast<int>(std::lround(2 * h / ratio)),
                        static_cast<int>(std::lround(h / ratio)));
  for (QComboBox* polarity : {ui_->time_polarization1_combo, ui_->time_polarization2_combo}) {
    // The data 1 stands for rising and 0 for falling; getTdrTdtSettings turns it into the
    // polarization flag.
    polarity->addItem(rising_icon, QString(), 1);
    polarity->addItem(falling_icon, QString(), 0);
    polarity->setIconSize(icon_size);
  }
  ui_->time_polarization1_combo->setCurrentIndex(0);
  ui_->time_polarization2_combo->setCurrentIndex(1);
}

void AnalysisDockWidget::refreshChannelDiagram() {
  channel_diagram_->setBlock(getFirstInputPortNetwork(), tdr_tdt_settings_);
}

// Gives the channel the port and takes it from the one that had it. With ports 1 and 2 on channels
// 1 and 2, moving port 2 to channel 1 first puts it on both, then the loop sets channel 2 to 0;
// port 1 is left without a channel. The map is edited as a copy and stored in one go.
void AnalysisDockWidget::onTimePortChannelChange(int port, int channel) {
  QMap<qint32, qint32> ports = tdr_tdt_settings_->channel_ports_;
  ports[channel] = port;
  // A port is seen by one channel at most: the one chosen last.
  for (auto it = ports.begin(); it != ports.end(); ++it) {
    if (it.key() != channel && it.value() == port) {
      it.value() = 0;
      break;
    }
  }
  tdr_tdt_settings_->setChannelPorts(ports);
  refreshChannelDiagram();
  updateSourceChannelCombos();
}

// Puts port k on channel k for the first ports of the first input, four at most: a 2-port network
// sets channels 1 and 2. Without an input n is 0 and no entry changes.
void AnalysisDockWidget::onTimeAutoAssignChannelsClicked() {
  const PortNetworkPtr first = getFirstInputPortNetwork();
  const int n = first ? std::min(first->getNumPorts(), 4) : 0;
  QMap<qint32, qint32> ports = tdr_tdt_settings_->channel_ports_;
  for (int k = 1; k <= n; ++k) ports[k] = k;
  tdr_tdt_settings_->setChannelPorts(ports);
  refreshChannelDiagram();
  updateSourceChannelCombos();
}

void AnalysisDockWidget::onTimeUnassignChannelsClicked() {
  QMap<qint32, qint32> ports = tdr_tdt_settings_->channel_ports_;
  for (auto it = ports.begin(); it != ports.end(); ++it) it.value() = 0;
  tdr_tdt_settings_->setChannelPorts(ports);
  refreshChannelDiagram();
  updateSourceChannelCombos();
}

// The source lists depend on the channel map alone, so a new port order needs just the redraw.
void AnalysisDockWidget::onTimeBlockPortOrderChanged(Core::PortNetwork::PortOrderType port_order) {
  tdr_tdt_settings_->port_order_ = port_order;
  refreshChannelDiagram();
}

// Brings the combos in line with the stored map, so callers store it first. The order matters:
// items are enabled or disabled, then selections on disabled items are handled, then two sources
// on one channel are separated.
void AnalysisDockWidget::updateSourceChannelCombos() {
  const QMap<qint32, qint32>& ports = tdr_tdt_settings_->channel_ports_;
  int assigned = 0;
  // Counts by channel number rather than over the map, which can also hold an entry for channel 0.
  // With only channel 1 on a port the count is 1, and Differential, which needs two sources, is
  // disabled.
  for (int k = 1; k <= 4; ++k)
    if (ports.value(k, 0) > 0)
      ++assigned;
  setComboBoxItemEnabled(ui_->time_simulation_type_combo, assigned > 1,
                         QVariant(int(Core::TdrTdtSettings::Differential)));
  setComboCurrentIndexIfDisabled(ui_->time_simulation_type_combo);
  for (QComboBox* combo : {ui_->time_source1_channel_combo, ui_->time_source2_channel_combo})
    for (int k = 1; k <= 4; ++k) setComboBoxItemEnabled(combo, ports.value(k, 0) > 0, QVariant(k));
  setComboCurrentIndexIfDisabled(ui_->time_source2_channel_combo);
  setComboCurrentIndexIfDisabled(ui_->time_source1_channel_combo);
  // Source 1 is passed as the changed combo, so it keeps its channel and source 2 is the one to
  // move.
  resolveSourceChannelConflict(ui_->time_source1_channel_combo);
  updateWidgetStates();
}

// sender() is set only while a signal is being delivered, so a direct call stops at the assert;
// code that knows the combo calls resolveSourceChannelConflict.
void AnalysisDockWidget::onTimeSourceComboChanged() {
  auto* changed_combo = qobject_cast<QComboBox*>(sender());
  if (!PELZO_SOFT_ASSERT(changed_combo))
    return;
  resolveSourceChannelConflict(changed_combo);
}

// Keeps the sources on different channels by moving the one that was not changed. With ports on
// all four channels and sources 1 and 2, changing the first to 2 leaves 1, 3 and 4 free, so the
// second goes to 1. When no channel is free, both stay on the same one.
void AnalysisDockWidget::resolveSourceChannelConflict(QComboBox* changed_combo) {
  const int v = changed_combo->currentData().toInt();
  // The free assigned channels, in ascending order: the lowest is offered first.
  QList<int> free;
  for (auto it = tdr_tdt_settings_->channel_ports_.cbegin();
       it != tdr_tdt_settings_->channel_ports_.cend(); ++it)
    if (it.value() != 0)
      free.append(it.key());
  QComboBox* other = nullptr;
  for (QComboBox* combo : {ui_->time_source1_channel_combo, ui_->time_source2_channel_combo}) {
    const int current = combo->currentData().toInt();
    free.removeAll(current);
    if (combo != changed_combo && current == v)
      other = combo;
  }
  // Channel 0 stands for a detached port and has no entry in the source lists.
  free.removeAll(0);
  // If this change starts the slot again, the sources already differ, so the second pass moves
  // nothing.
  if (other && !free.isEmpty())
    setComboCurrentIndexOnEnabled(other, QVariant(free.first()));
}

// Shows the second source only for a differential run and otherwise leaves its delay and channel
// untested, so that a hidden field cannot block Calculate.
void AnalysisDockWidget::updateTimePageStates() {
  const bool differential =
      ui_->time_simulation_type_combo->currentData().toInt() == Core::TdrTdtSettings::Differential;
  for (QWidget* w : {static_cast<QWidget*>(ui_->time_source2_channel_combo),
                     static_cast<QWidget*>(ui_->time_polarization2_combo),
                     static_cast<QWidget*>(ui_->time_delay2_label),
                     static_cast<QWidget*>(ui_->time_delay2_lineedit),
                     static_cast<QWidget*>(ui_->time_delay2_unit_combo)})
    w->setVisible(differential);

  const bool has_rows = input_model_.rowCount() > 0;
  const QMap<qint32, qint32>& ports = tdr_tdt_settings_->channel_ports_;
  const auto assigned = [&ports](QComboBox* source) {
    return ports.value(source->currentData().toInt(), 0) > 0;
  };
  // Each field is tested (and coloured) only while the ones before it passed; a grey
  // Calculate names the first thing it waits for.
  QString why_not;
  // These four fields are tested even while the input list is empty; delays and channels only once
  // a network is listed.
  if (!setLineEditValidStyle(ui_->time_rise_time_lineedit))
    why_not = tr("Enter a valid rise time.");
  else if (!setLineEditValidStyle(ui_->time_period_lineedit))
    why_not = tr("Enter a valid period.");
  else if (!setLineEditValidStyle(ui_->time_step_lineedit))
    why_not = tr("Enter a valid time step.");
  else if (!setLineEditValidStyle(ui_->time_amplitude_lineedit))
    why_not = tr("Enter a valid amplitude.");
  else if (!has_rows)
    why_not = tr("Add a network to the input list first.");
  else if (!setLineEditValidStyle(ui_->time_delay1_lineedit))
    why_not = tr("Enter a valid delay.");
  else if (!assigned(ui_->time_source1_channel_combo))
    why_not = tr("The source channel has no port: assign the channels first.");
  else if (differential && !setLineEditValidStyle(ui_->time_delay2_lineedit))
    why_not = tr("Enter a valid delay of the second source.");
  else if (differential && !assigned(ui_->time_source2_channel_combo))
    why_not = tr("The second source channel has no port: assign the channels first.");
  setEnabledOrSayWhy(ui_->time_calculate_button, why_not);

  bool any_assigned = false;
  for (qint32 port : ports) any_assigned = any_assigned || port != 0;
  ui_->time_auto_assign_channels_button->setEnabled(has_rows);
  ui_->time_unassign_channels_button->setEnabled(has_rows && any_assigned);
  refreshChannelDiagram();
}

// The eye is held in differential mode: each update ticks and greys the box, whatever state it had
// before, so the port order combo stays enabled.
void AnalysisDockWidget::updateEyePageStates() {
  ui_->eye_diff_mode_checkbox->setEnabled(false);
  ui_->eye_diff_mode_checkbox->setChecked(true);
  ui_->eye_diff_mode_port_order_combo->setEnabled(ui_->eye_diff_mode_checkbox->isChecked());
  // Without a network Calculate would start nothing and say nothing.
  QString why_not;
  // As && stops at the first failure, the data rate is neither tested nor coloured until the rise
  // / fall time passes.
  if (!(setLineEditValidStyle(ui_->eye_rise_fall_time_lineedit) &&
        setLineEditValidStyle(ui_->eye_data_rate_lineedit)))
    why_not = tr("Enter a valid rise / fall time and data rate.");
  else if (input_model_.rowCount() == 0)
    why_not = tr("Add a network to the input list first.");
  setEnabledOrSayWhy(ui_->eye_calculate_button, why_not);
}

// Starts from a copy of the working record, which brings the channel map and port order, and fills
// in the rest from the page, so later edits do not reach the returned record. Nothing is validated
// here: an unreadable number becomes 0, and the Calculate button's state is what keeps such input
// out.
QSharedPointer<Core::TdrTdtSettings> AnalysisDockWidget::getTdrTdtSettings() const {
  QSharedPointer<Core::TdrTdtSettings> s(new Core::TdrTdtSettings(*tdr_tdt_settings_));
  s->simulation_type_ = ui_->time_simulation_type_combo->currentData().toInt();
  s->source1_channel_ = ui_->time_source1_channel_combo->currentData().toInt();
  s->source1_polarization_ = ui_->time_polarization1_combo->currentData().toInt() != 0;
  s->source1_delay_ = timeOf(ui_->time_delay1_lineedit, ui_->time_delay1_unit_combo);
  // In a single-ended run the fields of source 2 keep what the working record holds.
  if (s->simulation_type_ == Core::TdrTdtSettings::Differential) {
    s->source2_channel_ = ui_->time_source2_channel_combo->currentData().toInt();
    s->source2_polarization_ = ui_->time_polarization2_combo->currentData().toInt() != 0;
    s->source2_delay_ = timeOf(ui_->time_delay2_lineedit, ui_->time_delay2_unit_combo);
  }
  s->tdt_enabled_channels_ = {1, 2, 3, 4};
  s->ideal_tx_line_length_ = TimeValue{
      ui_->time_add_ideal_line_spinbox->value(),
      static_cast<TimeUnit>(ui_->time_add_ideal_line_unit_combobox->currentData().toInt())};
  s->rise_time_ = timeOf(ui_->time_rise_time_lineedit, ui_->time_rise_time_unit_combo);
  s->period_ = timeOf(ui_->time_period_lineedit, ui_->time_period_unit_combo);
  s->time_step_ = timeOf(ui_->time_step_lineedit, ui_->time_step_unit_combo);
  s->amplitude_ = VoltageValue{numberOf(ui_->time_amplitude_lineedit),
                               ui_->time_amplitude_unit_combo->currentData().toInt()};
  return s;
}

// Makes a new record at each call. The page's port order is not written to it: that choice acts on
// the inputs, which are prepared as mixed-mode networks.
QSharedPointer<Core::EyeAnalysisSettings> AnalysisDockWidget::getEyeAnalysisSettings() const {
  QSharedPointer<Core::EyeAnalysisSettings> s(new Core::EyeAnalysisSettings());
  s->rise_fall_time_ = timeOf(ui_->eye_rise_fall_time_lineedit, ui_->eye_rise_fall_time_unit_combo);
  s->data_rate_ = DataRateValue{
      numberOf(ui_->eye_data_rate_lineedit),
      static_cast<DataRateUnit>(ui_->eye_data_rate_unit_combo->currentData().toInt())};
  s->bits_ = ui_->eye_bits_spinbox->value();
  return s;
}
