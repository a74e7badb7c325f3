// The results side of the EUL FEXT page: the exports of the model matrices, DUTs, decks and
// W-element tables, the three result plots, the plot-button menus of the Component Plot tool
// and the drags of result networks out of their labels.

#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/matrix_operations/matrix_components.h"
#include "ide/public/ide_window_interface.h"
#include "ide/public/tool_list_interface.h"
#include "ide/public/tool_list_interface_smart_menu_helper.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/common_material_characterization/material_characterization_model_files.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/tool_eul_fext/eul_fext_widget.h"
#include "ui_eul_fext_widget.h"

#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <qwt_plot.h>

#include <cstdint>

namespace {

// Sizes the look vector of a plot to its curves; the looks already there stay with their
// positions, new positions get a fresh look bound to the plot.
void resizeCurveSettings(QVector<QSharedPointer<PlotCurveSettings>>& entries, int count,
                         const PlotWidget& plot) {
  // Shrinking drops the looks at the end, growing adds null entries that the loop below fills.
  // Going from 2 to 4 curves keeps entries 0 and 1 as they are and creates 2 and 3.
  entries.resize(count);
  for (int i = 0; i < count; ++i) {
    if (!entries[i])
      entries[i] = QSharedPointer<PlotCurveSettings>::create(i, plot.getSettings());
  }
}

QVector<double> frequenciesGHz(const PelzoParameterMatrix& matrix) {
  // The values come back in GHz, which is why the plots that use them label the bottom axis
  // "Frequency (GHz)".
  const std::vector<double> values = matrix.getFreqValues(FrequencyGHz);
  return QVector<double>(values.begin(), values.end());
}

// Row and column are zero-based and are cast to unsigned, so a negative index would turn into a
// huge one. The comparison plot asks hasElement() before it comes here.
QString componentName(const PelzoParameterMatrix& m, int row, int column) {
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
      m.getNumPorts(), std::uint64_t(row), std::uint64_t(column), true));
}

// Guards both the name lookup and the value lookup. In a 2-port matrix rows and columns 0 and 1
// pass, while -1 and 2 are refused.
bool hasElement(const PelzoParameterMatrix& m, int row, int column) {
  return row >= 0 && column >= 0 && row < m.getNumPorts() && column < m.getNumPorts();
}

// The network is dereferenced here, so callers must rule out null first. The plot data receives a
// clone, which keeps it apart from the network the page goes on using.
QSharedPointer<ComponentPlotData> plotDataOf(const PortNetworkPtr& pn) {
  auto data = QSharedPointer<ComponentPlotData>::create();
  data->setSourcePortNetwork(pn->clone());
  return data;
}

}  // namespace

// Shared by the Touchstone exports here and by browseInput(), which appends "/dialog_path" to it.
// Changing the string moves both to other settings keys.
QString EulFextWidget::importExportPrefix() const {
  return settings_prefix_ + QStringLiteral("/import_export");
}

// ---- Exports --------------------------------------------------------------------------------

void EulFextWidget::onExportSmoothPnClicked() {
  // The assertion also serves as the condition: with no network the click ends here and no dialog
  // opens. The other export slots use the same pattern.
  if (PELZO_SOFT_ASSERT(result_smooth_pn_))
    showSaveTouchstoneDialog(result_smooth_pn_, QString(), this, importExportPrefix());
}

void EulFextWidget::onExportRoughBlockClicked() {
  if (PELZO_SOFT_ASSERT(result_rough_pn_))
    showSaveTouchstoneDialog(result_rough_pn_, QString(), this, importExportPrefix());
}

void EulFextWidget::onThruDutResultExportClicked() {
  if (PELZO_SOFT_ASSERT(result_thru_dut_pn_))
    showSaveTouchstoneDialog(result_thru_dut_pn_, QString(), this, importExportPrefix());
}

void EulFextWidget::onEulDutResultExportClicked() {
  if (PELZO_SOFT_ASSERT(result_eul_dut_pn_))
    showSaveTouchstoneDialog(result_eul_dut_pn_, QString(), this, importExportPrefix());
}

void EulFextWidget::onExportSmoothImpClicked() {
  if (PELZO_SOFT_ASSERT(result_))
    exportImlcDeck(tr("smooth.imp", "filename"), Core::kSmoothRoughnessLevel);
}

void EulFextWidget::onExportRoughImpClicked() {
  // The level is optional and is dereferenced on the next line, so it is tested together with the
  // result. updateResultFromUi() overwrites it, so after a rough recalculation the deck carries
  // the level from the page's field.
  if (PELZO_SOFT_ASSERT(result_ && result_->roughnessLevel_.has_value()))
    exportImlcDeck(tr("rough.imp", "filename"), *result_->roughnessLevel_);
}

// The table goes out as the solver wrote it: every byte, line ends included.
void EulFextWidget::onExportSmoothTabClicked() {
  if (PELZO_SOFT_ASSERT(result_))
    exportMaterialModelFile(
        this, settings_prefix_, MaterialModelFile::TabTable, tr("smooth.tab", "filename"),
        [this] { return result_->smoothTabData_; }, QMessageBox::Ok);
}

void EulFextWidget::onExportRoughTabClicked() {
  if (PELZO_SOFT_ASSERT(result_))
    exportMaterialModelFile(
        this, settings_prefix_, MaterialModelFile::TabTable, tr("rough.tab", "filename"),
        [this] { return result_->roughTabData_; }, QMessageBox::Ok);
}

// The deck is the one the outside solver is given for that model: the smooth deck carries the
// smooth-copper level, the rough deck the result's level.
void EulFextWidget::exportImlcDeck(const QString& proposed_name, double roughness_level) {
  // The callback dereferences both settings_ and result_, so a caller has to make sure they are
  // set. The roughness level is captured by value, while the settings and the result are read
  // through the page when the callback runs.
  exportMaterialModelFile(
      this, settings_prefix_, MaterialModelFile::ImpDeck, proposed_name,
      [this, roughness_level] {
        return Core::fillEulFextImlcDeck(*settings_, *result_, roughness_level).toUtf8();
      },
      QMessageBox::Ok);
}

// ---- Plots ----------------------------------------------------------------------------------

void EulFextWidget::renderFextPlot(bool clear) {
  fext_plot_->clear();
  fext_plot_->getSettings()->plot_title_text_ = tr("FEXT Comparison");
  // The cleared form still renders, so the old curves disappear from the screen and the title
  // stays.
  if (clear || !result_) {
    fext_plot_->render(false);
    return;
  }
  // Position 0 is always the measured curve and position 1 the simulated one, so a look kept in
  // fext_curve_settings_ stays with the same curve from one calculation to the next.
  resizeCurveSettings(fext_curve_settings_, 2, *fext_plot_);
  CurveQwtPlotCurve* measured =
      fext_plot_->addCurve(tr("Measured FEXT"), QwtPlot::yLeft, fext_curve_settings_[0]);
  // Both curves are drawn over the one time vector of the result, so the measured and simulated
  // samples must belong to the same time points.
  setCurveSamples(measured, result_->fextTimeNs_, result_->measuredFextMv_);
  CurveQwtPlotCurve* simulated =
      fext_plot_->addCurve(tr("Simulated FEXT"), QwtPlot::yLeft, fext_curve_settings_[1]);
  setCurveSamples(simulated, result_->fextTimeNs_, result_->simulatedFextMv_);
  fext_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Time (ns)"));
  fext_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("FEXT (mV)"));
  // If rendering fails, the plot is drawn again empty. The second call takes the early return
  // above, so the recursion goes one level deep at most.
  if (!fext_plot_->render(false))
    renderFextPlot(true);
}

void EulFextWidget::renderComparisonPlot(bool clear) {
  comparison_plot_->clear();
  comparison_plot_->getSettings()->plot_title_text_ = tr("Comparison");
  // The order of this list matters: the index of an element in it decides the positions of its
  // curves and of their looks.
  const QList<PortNetworkMatrixWidget::Component> checked =
      plot_button_matrix_->getCheckedComponents(-1);
  // The measured network's S form, as the model is S: a Z file's Z21 would stand beside S21.
  PortNetworkPtr measured = cloneThruDutPn();
  // Without a THRU DUT the first THRU input stands in for it. This copy can be null as well, which
  // the check below covers.
  if (!measured)
    measured = plotCopyOfThruInputPn1();
  // This has to come before the matrices are read, since both networks are dereferenced from here
  // on. onRoughJobFinished() asks for a full redraw even when its job brought no matrix, and then
  // ends up with the empty plot.
  if (clear || !measured || !result_rough_pn_ || checked.isEmpty()) {
    comparison_plot_->render(false);
    return;
  }
  // Element i owns two positions, 2 * i for the measurement and 2 * i + 1 for the simulation. With
  // three elements checked there are six positions, and element 1 uses 2 and 3. If one side lacks
  // the element, its position stays unused and the later pairs do not shift.
  resizeCurveSettings(comparison_curve_settings_, 2 * checked.size(), *comparison_plot_);
  const PelzoParameterMatrix& measured_matrix = measured->getMatrix();
  const PelzoParameterMatrix& rough_matrix = result_rough_pn_->getMatrix();
  // The two networks keep separate frequency vectors because the measurement and the model need
  // not share the same points.
  const QVector<double> measured_freqs = frequenciesGHz(measured_matrix);
  const QVector<double> rough_freqs = frequenciesGHz(rough_matrix);

  // Collects the titles of this drawing while comparison_curve_titles_ still holds those of the
  // one before, so the two can be compared position by position.
  QStringList titles;
  // Must be called with rising entry numbers. The padding below fills skipped positions with empty
  // strings so that a title's index equals its entry; a lower entry after a higher one would be
  // appended at the wrong index.
  const auto addElementCurve = [&](int entry, const QString& title, int axis,
                                   const PelzoParameterMatrix& matrix, const QVector<double>& freqs,
                                   int row, int column, int quantity) {
    // A position that now shows another curve does not inherit the old curve's name and look.
    if (entry < comparison_curve_titles_.size() && comparison_curve_titles_[entry] != title)
      comparison_curve_settings_[entry] =
          QSharedPointer<PlotCurveSettings>::create(entry, comparison_plot_->getSettings());
    while (titles.size() < entry) titles << QString();
    // If element 0 has no measurement, entry 1 comes first: one empty string is added, then this
    // title lands at index 1. An empty title differs from a real one, so a curve that later
    // appears at position 0 starts with a fresh look.
    titles << title;
    CurveQwtPlotCurve* curve =
        comparison_plot_->addCurve(title, axis, comparison_curve_settings_[entry]);
    setCurveSamples(curve, freqs, Core::getMatrixComponentValues(matrix, row, column, quantity));
  };
  for (int i = 0; i < checked.size(); ++i) {
    const PortNetworkMatrixWidget::Component& element = checked[i];
    // Tab 0 of the picker stands for magnitude, and any other tab is drawn as phase. The same row
    // and column checked on both tabs gives separate elements with curves of their own.
    const bool magnitude = element.tab == 0;
    // Decibels and angles have unrelated scales, so they go to opposite axes.
    const int axis = magnitude ? QwtPlot::yLeft : QwtPlot::yRight;
    const int quantity = magnitude ? Core::ComponentDb : Core::ComponentAngle;
    const QString kind = magnitude ? tr("Magnitude") : tr("Phase");
    // The picker offers the rough matrix's elements; a measured network with fewer ports (a
    // single-ended THRU beside the mixed-mode model) has no measurement of the others.
    if (hasElement(measured_matrix, element.row, element.column))
      addElementCurve(2 * i,
                      tr("%1 Measurement (%2)")
                          .arg(componentName(measured_matrix, element.row, element.column), kind),
                      axis, measured_matrix, measured_freqs, element.row, element.column, quantity);
    // A rough recalculation may bring a matrix of another size while the picker stays.
    if (hasElement(rough_matrix, element.row, element.column))
      addElementCurve(2 * i + 1,
                      tr("%1 Simulation (%2)")
                          .arg(componentName(rough_matrix, element.row, element.column), kind),
                      axis, rough_matrix, rough_freqs, element.row, element.column, quantity);
  }
  // Stored after the loop, because addElementCurve compares against the previous titles. The early
  // return for an empty plot leaves them untouched, so clearing and then drawing the same
  // selection again keeps the looks.
  comparison_curve_titles_ = titles;
  comparison_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  comparison_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Magnitude (dB)"));
  comparison_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::yRight, tr("Phase"));
  // Falls back to the empty plot, which returns early and so cannot recurse further.
  if (!comparison_plot_->render(false))
    renderComparisonPlot(true);
}

void EulFextWidget::renderDkdfPlot(bool clear) {
  dkdf_plot_->clear();
  dkdf_plot_->getSettings()->plot_title_text_ = tr("DK / DF");
  // The frequencies of the measured THRU; the mixed-mode conversion of the measured network
  // keeps its points, so the network is read as it stands.
  const PortNetworkPtr& source = result_thru_dut_pn_ ? result_thru_dut_pn_ : input_thru_pn1_;
  // A result alone is not enough: the DK and DF vectors are drawn over frequencies that come from
  // the source network.
  if (clear || !result_ || !source) {
    dkdf_plot_->render(false);
    return;
  }
  // The three result vectors are paired with these frequencies by index, so value n is drawn at
  // point n. A source with other points than the calculation used would shift the curves without
  // any error here.
  const std::vector<double> freqs = source->getMatrix().getFreqValues(FrequencyGHz);
  resizeCurveSettings(dkdf_curve_settings_, 3, *dkdf_plot_);
  CurveQwtPlotCurve* dk_core =
      dkdf_plot_->addCurve(tr("DK Core"), QwtPlot::yLeft, dkdf_curve_settings_[0]);
  setCurveSamples(dk_core, freqs, result_->dkCoreVector_);
  CurveQwtPlotCurve* dk_prepreg =
      dkdf_plot_->addCurve(tr("DK Prepreg"), QwtPlot::yLeft, dkdf_curve_settings_[1]);
  setCurveSamples(dk_prepreg, freqs, result_->dkPrepregVector_);
  // DF values are usually far smaller than DK values, so on the left axis the curve would lie flat
  // near zero.
  CurveQwtPlotCurve* df = dkdf_plot_->addCurve(tr("DF"), QwtPlot::yRight, dkdf_curve_settings_[2]);
  setCurveSamples(df, freqs, result_->dfVector_);
  // DF is a plain line like the DK curves, although the plot marks right-axis curves with
  // symbols; it keeps the colour it got first. A symbol the user picks is applied again.
  df->setSymbol(nullptr);
  // Has to follow the removal of the symbol, since the settings are read from the curve as it now
  // stands. The style -1 is QwtSymbol::NoSymbol.
  if (dkdf_curve_settings_[2]->readSettings(df)) {
    dkdf_curve_settings_[2]->setColorsSet(true);
    dkdf_curve_settings_[2]->setSymbolStyle(-1);
  }
  dkdf_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  dkdf_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("DK"));
  dkdf_plot_->getSettings()->setDefaultAxisTitleText(QwtPlot::yRight, tr("DF"));
  if (!dkdf_plot_->render(false))
    renderDkdfPlot(true);
}

// ---- Plot-tool data and menus ---------------------------------------------------------------

QSharedPointer<ComponentPlotData> EulFextWidget::plotToolGetThruInputPn1Data() const {
  // Hands over the input as it is stored, whereas the comparison plot works on an S-form copy.
  // With no network the returned pointer is null, as in the getters below.
  if (!PELZO_SOFT_ASSERT(input_thru_pn1_))
    return {};
  return plotDataOf(input_thru_pn1_);
}

QSharedPointer<ComponentPlotData> EulFextWidget::plotToolGetThruInputPn2Data() const {
  if (!PELZO_SOFT_ASSERT(input_thru_pn2_pn_))
    return {};
  return plotDataOf(input_thru_pn2_pn_);
}

QSharedPointer<ComponentPlotData> EulFextWidget::plotToolGetEulInputPn1Data() const {
  if (!PELZO_SOFT_ASSERT(input_eul_pn1_))
    return {};
  return plotDataOf(input_eul_pn1_);
}

QSharedPointer<ComponentPlotData> EulFextWidget::plotToolGetEulInputPn2Data() const {
  if (!PELZO_SOFT_ASSERT(input_eul_pn2_pn_))
    return {};
  return plotDataOf(input_eul_pn2_pn_);
}

QSharedPointer<ComponentPlotData> EulFextWidget::plotToolGetSmoothBlockData() const {
  if (!PELZO_SOFT_ASSERT(result_smooth_pn_))
    return {};
  return plotDataOf(result_smooth_pn_);
}

QSharedPointer<ComponentPlotData> EulFextWidget::plotToolGetRoughBlockData() const {
  if (!PELZO_SOFT_ASSERT(result_rough_pn_))
    return {};
  return plotDataOf(result_rough_pn_);
}

// When the THRU side was given as its DUT, the job returns none and onCalculateJobFinished() puts
// a clone of the input in its place, so this getter then delivers that clone.
QSharedPointer<ComponentPlotData> EulFextWidget::plotToolGetThruResultDutBlockData() const {
  if (!PELZO_SOFT_ASSERT(result_thru_dut_pn_))
    return {};
  return plotDataOf(result_thru_dut_pn_);
}

QSharedPointer<ComponentPlotData> EulFextWidget::plotToolGetEulResultDutBlockData() const {
  if (!PELZO_SOFT_ASSERT(result_eul_dut_pn_))
    return {};
  return plotDataOf(result_eul_dut_pn_);
}

// The raw pointers stay owned by the shared pointers of the page and are good until
// reloadToolMenus() replaces the menus. Entries are null as long as no menu has been built.
QList<QMenu*> EulFextWidget::plotButtonMenus() const {
  return {thru_input_pn1_plot_menu_.data(), thru_input_pn2_plot_menu_.data(),
          eul_input_pn1_plot_menu_.data(),  eul_input_pn2_plot_menu_.data(),
          smooth_pn_plot_menu_.data(),      rough_pn_plot_menu_.data(),
          thru_dut_pn_plot_menu_.data(),    eul_dut_pn_plot_menu_.data()};
}

void EulFextWidget::reloadToolMenus() {
  // Without a window or a tool list the menus stay as they are, and the buttons are not touched.
  ToolListInterface* list = ide_window_ != nullptr ? ide_window_->getToolList() : nullptr;
  if (list == nullptr)
    return;
  using Source = QSharedPointer<ComponentPlotData> (EulFextWidget::*)() const;
  // Ties a getter to its button and to the member that keeps the menu alive. A further plot button
  // needs a row here and its menu in plotButtonMenus().
  struct Row {
    Source source;
    QPushButton* button;
    QSharedPointer<QMenu>* menu;
  };
  const Row rows[] = {
      {&EulFextWidget::plotToolGetThruInputPn1Data, ui_->thru_input_pn1_plot_button,
       &thru_input_pn1_plot_menu_},
      {&EulFextWidget::plotToolGetThruInputPn2Data, ui_->thru_input_pn2_plot_button,
       &thru_input_pn2_plot_menu_},
      {&EulFextWidget::plotToolGetEulInputPn1Data, ui_->eul_input_pn1_plot_button,
       &eul_input_pn1_plot_menu_},
      {&EulFextWidget::plotToolGetEulInputPn2Data, ui_->eul_input_pn2_plot_button,
       &eul_input_pn2_plot_menu_},
      {&EulFextWidget::plotToolGetSmoothBlockData, ui_->result_smooth_pn_plot_button,
       &smooth_pn_plot_menu_},
      {&EulFextWidget::plotToolGetRoughBlockData, ui_->result_rough_pn_plot_button,
       &rough_pn_plot_menu_},
      {&EulFextWidget::plotToolGetThruResultDutBlockData, ui_->result_thru_dut_pn_plot_button,
       &thru_dut_pn_plot_menu_},
      {&EulFextWidget::plotToolGetEulResultDutBlockData, ui_->result_eul_dut_pn_plot_button,
       &eul_dut_pn_plot_menu_},
  };
  // The menu entries can outlive the page. The QPointer turns null when the page is destroyed, and
  // the callback then returns empty data instead of calling into a dead object.
  const QPointer<EulFextWidget> self(this);
  for (const Row& row : rows) {
    // Copied out of the row because the callback runs after this function has returned and the
    // table is gone.
    const Source source = row.source;
    // The network is read when the user picks the entry, so the plot tool gets it as it is then.
    const QSharedPointer<QMenu> menu = toolListInterfaceSmartMenu<ComponentPlotInterface>(
        list, QStringLiteral("component_plot"), [self, source](int) {
          return self ? (self.data()->*source)() : QSharedPointer<ComponentPlotData>();
        });
    // QPushButton::setMenu() does not take ownership, so the shared pointer stored next is what
    // keeps the menu alive. The button gets the new menu first, since that assignment may destroy
    // the old one.
    row.button->setMenu(menu.data());
    *row.menu = menu;
  }
}

// ---- Drags and drops ------------------------------------------------------------------------

bool EulFextWidget::startResultDrag(QLabel* label, const PortNetworkPtr& pn,
                                    const QPoint& press_pos) {
  // False tells eventFilter() that nothing was dragged, so the mouse press goes on to its normal
  // handling.
  if (!pn)
    return false;
  // Created on the heap without a matching delete, because Qt disposes of the drag object itself
  // once the drag is over.
  auto* drag = new QDrag(label);
  drag->setMimeData(encodePortNetworkBlocksMimeData({pn}));
  QPixmap pixmap(label->size());
  label->render(&pixmap);
  drag->setPixmap(pixmap);
  // The press arrives in the label's own coordinates, which are the pixmap's.
  drag->setHotSpot(press_pos);
  // Set before exec(), which does not return until the drag has ended, so the page knows of the
  // drag while it is under way.
  drag_ = drag;
  // Copy is the sole action offered, so a drop target cannot ask for the network to be moved off
  // the page. The outcome is ignored: a cancelled drag also counts as handled.
  drag->exec(Qt::CopyAction, Qt::CopyAction);
  return true;
}

// Serves two kinds of watched objects: the page itself for incoming drops, and the four result
// labels for outgoing drags.
bool EulFextWidget::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == this && (type == QEvent::DragEnter || type == QEvent::Drop)) {
    // Entering is a trial run with apply false, which checks the data without loading a file or
    // changing an input; the drop repeats the checks and applies them. The cast fits both events,
    // as QDragEnterEvent derives from QDropEvent.
    const bool accepted = handleDrop(static_cast<QDropEvent*>(event), type == QEvent::Drop);
    event->setAccepted(accepted);
    return accepted;
  }
  if (type == QEvent::MouseButtonPress) {
    // Holds the addresses of the network members, so the press uses whichever network the page has
    // at that moment.
    const std::pair<QLabel*, const PortNetworkPtr*> labels[] = {
        {ui_->result_smooth_pn_label, &result_smooth_pn_},
        {ui_->result_rough_pn_label, &result_rough_pn_},
        {ui_->result_thru_dut_pn_label, &result_thru_dut_pn_},
        {ui_->result_eul_dut_pn_label, &result_eul_dut_pn_}};
    for (const auto& [label, pn] : labels) {
      // The drag starts on the press itself, with any button and without waiting for a movement. A
      // label whose network is null falls through to the base class.
      if (watched == label && startResultDrag(label, *pn, static_cast<QMouseEvent*>(event)->pos()))
        return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
