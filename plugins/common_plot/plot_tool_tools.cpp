/*
 * Derives a component plot's default titles in stages: one loop gathers which parameter types
 * occur and whether curves run over frequency or suppress their value titles, then the units, axis
 * titles and plot title follow from that set and the flags. A Smith chart may rewrite the set in
 * between, so the order of these steps matters. The lookup of a value's axis is independent of
 * this and holds no state.
 */
#include "plugins/common_plot/plot_tool_tools.h"

#include "core/matrix_operations/matrix_components.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/errors.h"
#include "libraries/support/units.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>

#include <qwt_plot.h>

#include <bitset>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("PlotToolTools", text);
}

// One bit per type code from 0 to ParameterTime; a code beyond that is dropped by the range check
// in the loop.
constexpr int kParameterTypes = ParameterTime + 1;

}  // namespace

void setComponentPlotAxisTitles(const QSharedPointer<PlotWidget>& plot,
                                const QList<ComponentPlotDataPtr>& data, int frequency_unit,
                                bool magnitude_phase, bool x_linear, bool y_linear, int plot_type) {
  Q_UNUSED(x_linear);
  if (!PELZO_SOFT_ASSERT(plot))
    return;
  bool any_frequency = false;
  // Starts true, so an empty list leaves both value axes untitled; a single entry that does not
  // suppress brings the titles back.
  bool all_suppress = true;
  // Entries without a network set no bit: S data plotted beside a custom curve still counts as
  // purely S.
  std::bitset<kParameterTypes> present;
  for (int i = 0; i < data.size(); ++i) {
    const ComponentPlotDataPtr& entry = data[i];
    if (!PELZO_SOFT_ASSERT(entry))
      continue;
    // The list holds no component indices; the position stands in for them, which only
    // matters for custom curves.
    any_frequency |= entry->hasFrequencyXValues(i);
    all_suppress &= entry->suppressesValueAxisTitles(i);
    if (const PortNetworkPtr network = entry->getSourcePortNetwork()) {
      const int type = network->getMatrix().getParameterType();
      if (type >= 0 && type < kParameterTypes)
        present.set(size_t(type));
    }
  }
  // A Smith chart shows every network with an S form through that form.
  if (plot_type == PlotComponentSmith && present.any() && !present.test(ParameterH) &&
      !present.test(ParameterG) && !present.test(ParameterTime)) {
    // Z and Y data together become plain S here and so share one letter in the plot title; a
    // single H, G or time network blocks the rewrite for the whole set.
    present.reset();
    present.set(ParameterS);
  }
  // True for at most one type; an empty or mixed set fails for each of them.
  const auto sole = [&present](ParameterType type) {
    return present.count() == 1 && present.test(size_t(type));
  };

  PlotSettings& settings = *plot->getSettings();
  // Axis 2 is the bottom one, 0 the left and 1 the right. The empty text is written too, which
  // replaces a title left by an earlier call.
  settings.setDefaultAxisTitleText(
      2, any_frequency
             ? tr("Frequency") +
                   QString(" (%1)").arg(EnumBase<Frequency>::getDisplayableName(frequency_unit))
             : QString());

  // The values on the left axis are dB magnitudes whatever the scale; the unit texts follow
  // the y axis's scale.
  QString left_unit;
  QString right_unit;
  if (sole(ParameterS)) {
    if (magnitude_phase)
      right_unit = tr("degrees");
  } else if (sole(ParameterZ)) {
    if (magnitude_phase) {
      left_unit = y_linear ? tr("Ω") : tr("dB Ω");
      right_unit = tr("degrees");
    } else {
      left_unit = right_unit = tr("Ω");
    }
  } else if (sole(ParameterY)) {
    if (magnitude_phase) {
      left_unit = y_linear ? tr("Mho") : tr("dB Mho");
      right_unit = tr("degrees");
    } else {
      left_unit = right_unit = tr("Mho");
    }
  } else if ((present.test(ParameterS) || present.test(ParameterZ) || present.test(ParameterY)) &&
             !present.test(ParameterH) && magnitude_phase && !y_linear) {
    // Reached by mixed sets such as S with Z, whose units differ, so only the dB they have in
    // common is named.
    left_unit = tr("dB");
    right_unit = tr("degrees");
  }

  QString left_title;
  QString right_title;
  if (!all_suppress) {
    left_title = magnitude_phase ? tr("Magnitude (dB)") : tr("Real");
    right_title = magnitude_phase ? tr("Phase") : tr("Imaginary");
    if (!left_unit.isEmpty())
      left_title += " (" + left_unit + ")";
    if (!right_unit.isEmpty())
      right_title += " (" + right_unit + ")";
    // Has to follow the unit suffix: the PDN title replaces the whole left text, unit included.
    if (plot_type == PlotComponentPdn)
      left_title = tr("Ω");
  }
  settings.setDefaultAxisTitleText(0, left_title);
  settings.setDefaultAxisTitleText(1, right_title);

  QString letter;
  for (int type = 0; type < kParameterTypes; ++type) {
    // No break is needed because at most one type matches; without a match the letter stays empty
    // and selects the general title.
    if (sole(ParameterType(type)))
      letter = type == ParameterABCD
                   ? QStringLiteral("ABCD")
                   : QString::fromLatin1(
                         PelzoParameterMatrix::getParameterTypeLetter(ParameterType(type)));
  }
  switch (plot_type) {
    case PlotComponentRealImag:
    case PlotComponentMagnPhase:
    case PlotComponentPdn:
      settings.plot_title_text_ =
          letter.isEmpty() ? tr("Plot") : tr("%1-Parameter Plot").arg(letter);
      break;
    case PlotComponentSmith:
      settings.plot_title_text_ =
          letter.isEmpty() ? tr("Smith Chart") : tr("%1-Parameter Smith Chart").arg(letter);
      break;
    default:
      settings.plot_title_text_.clear();
      break;
  }
}

// Compares for equality, so an unknown code or a combination of codes lands on the left axis.
int componentValueAxis(int value_type) {
  return value_type == Core::ComponentAngle || value_type == Core::ComponentIm ? QwtPlot::yRight
                                                                               : QwtPlot::yLeft;
}
