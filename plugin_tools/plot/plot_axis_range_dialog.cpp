/*
 * Lets the user switch the axes of a plot, and its colour scale, between automatic and custom
 * limits. The constructor builds five groups in a fixed order, fills them from the plot's current
 * scales and hides those that do not apply. A hidden group is also disabled, and validation and
 * accept() go by that enabled state. A change of an edit or a radio button runs updateValid(),
 * which switches OK. accept() writes the choices to the plot, renders it and then resets the zoom
 * bases.
 */
#include "plugin_tools/plot/plot_axis_range_dialog.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/plot/plot_zoomer.h"

#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <qwt_interval.h>
#include <qwt_matrix_raster_data.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The minimum and maximum of the values; never an empty range.
QwtInterval dataRange(const QwtMatrixRasterData* data) {
  const QVector<double> values = data->valueMatrix();
  if (values.isEmpty())
    return QwtInterval();
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const double minimum = *low;
  // nextafter() gives the next larger double, so constant data, say all 5, gets a range from 5 to
  // just above 5 instead of one of zero width.
  const double maximum = std::max(*high, std::nextafter(minimum, DBL_MAX));
  return QwtInterval(minimum, maximum);
}

QString format(double value) {
  return QString::number(value, 'g', 6);
}

}  // namespace

PlotAxisRangeDialog::PlotAxisRangeDialog(const QPointer<PlotWidget>& plot, QWidget* parent,
                                         Qt::WindowFlags flags)
    : QDialog(parent, flags), plot_(plot) {
  setObjectName("PlotAxisRangeDialog");
  setWindowTitle(tr("Axis Ranges"));
  resize(446, 625);
  auto* layout = new QVBoxLayout(this);
  auto* container = new QWidget(this);
  container->setStyleSheet("QLineEdit {\n\tmin-width: 6em;\n}");
  auto* groups_layout = new QVBoxLayout(container);
  groups_layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(container);
  // The order is binding: the rest of the class takes groups_[0] to groups_[3] as the axes and
  // groups_[4] as the colour map. The -1 marks the entry that has no Qwt axis, which therefore
  // gets no aspect note and no stretch.
  const struct {
    int axis;
    const char* name;
    QString title;
    QString automatic;
    QString maximum;
  } specs[] = {
      {QwtPlot::yLeft, "left_axis", tr("Left Axis"), tr("A&utomatic"), tr("Ma&ximum:")},
      {QwtPlot::yRight, "right_axis", tr("Right Axis"), tr("Au&tomatic"), tr("Maximum:")},
      {QwtPlot::xTop, "top_axis", tr("Top Axis"), tr("Automatic"), tr("Maximum:")},
      {QwtPlot::xBottom, "bottom_axis", tr("Bottom Axis"), tr("Automatic"), tr("Maximum:")},
      {-1, "color_map", tr("Color Map Range"), tr("Automatic"), tr("Maximum:")},
  };
  for (const auto& spec : specs) {
    Group group =
        makeGroup(spec.name, spec.title, spec.automatic, spec.maximum, spec.axis >= 0, container);
    group.axis = spec.axis;
    groups_layout->addWidget(group.box, spec.axis >= 0 ? 1 : 0);
    groups_.push_back(group);
  }
  button_box_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  button_box_->setObjectName("dialog_button_box");
  layout->addWidget(button_box_);
  connect(button_box_, &QDialogButtonBox::accepted, this, &PlotAxisRangeDialog::accept);
  connect(button_box_, &QDialogButtonBox::rejected, this, &PlotAxisRangeDialog::reject);
  QWidget* previous = nullptr;
  for (int i = 0; i < 4; ++i) {
    for (QWidget* widget : std::initializer_list<QWidget*>{
             groups_[i].automatic, groups_[i].custom, groups_[i].minimum, groups_[i].maximum}) {
      if (previous != nullptr)
        setTabOrder(previous, widget);
      previous = widget;
    }
  }
  setTabOrder(previous, button_box_);
  applyDpiScaling(this);

  // The form and its button connections are complete by now, so a dialog without a plot can still
  // be shown and cancelled.
  if (!PELZO_SOFT_ASSERT(plot_))
    return;
  if ((plot_->getFlags() & PlotWidget::kFlagColorMap) != 0)
    setWindowTitle(tr("Axis and Color Map Ranges"));
  // makeGroup() has collected both edits of each group here. The signal is connected before the
  // texts are filled in below, so updateValid() already runs during the filling; it needs
  // button_box_, which exists by then.
  for (QLineEdit* edit : line_edits_) {
    edit->setValidator(createCLocaleDoubleValidator(-DBL_MAX, DBL_MAX, edit));
    connect(edit, &QLineEdit::textChanged, this, &PlotAxisRangeDialog::updateValid);
  }

  QwtPlot* qwt = plot_->getQwtPlot();
  const int reference = plot_->getRescalerReferenceAxis();
  for (int i = 0; i < 4; ++i) {
    Group& group = groups_[i];
    connect(group.automatic, &QRadioButton::toggled, group.custom_widget, &QWidget::setDisabled);
    // A disabled edit counts as valid, so the choice changes the validity.
    connect(group.automatic, &QRadioButton::toggled, this, &PlotAxisRangeDialog::updateValid);
    const bool automatic = qwt->axisAutoScale(group.axis);
    group.automatic->setChecked(automatic);
    group.custom->setChecked(!automatic);
    // Set directly as well, because toggled() is emitted only on a change: a new radio button that
    // stays unchecked sends nothing.
    group.custom_widget->setDisabled(automatic);
    const QwtScaleDiv& div = qwt->axisScaleDiv(group.axis);
    group.minimum->setText(format(div.lowerBound()));
    group.maximum->setText(format(div.upperBound()));
    // The rescaler's reference axis is offered even when the plot does not show it. Another axis
    // must be enabled and must not carry a colour bar, whose range belongs to the last group.
    const bool shown = group.axis == reference ||
                       (qwt->axisEnabled(group.axis) && !plot_->axisHasColorBar(group.axis));
    group.box->setVisible(shown);
    // Disabling the box disables its edits too, so a hidden group cannot block OK, and accept()
    // skips it.
    group.box->setEnabled(shown);
    group.note->setVisible(plot_->isEqualAspectRatio() && group.axis != reference);
  }

  Group& map = groups_[4];
  connect(map.automatic, &QRadioButton::toggled, map.custom_widget, &QWidget::setDisabled);
  connect(map.automatic, &QRadioButton::toggled, this, &PlotAxisRangeDialog::updateValid);
  const QwtScaleWidget* right = qwt->axisWidget(QwtPlot::yRight);
  const QwtInterval current = right != nullptr ? right->colorBarInterval() : QwtInterval();
  const QwtMatrixRasterData* data = findMatrixData();
  // No automatic flag is read for the colour scale; it is inferred by comparison. With data from 0
  // to 10, a scale of 0 to 10 counts as automatic and one of 0 to 8 as custom.
  const bool automatic = data == nullptr || dataRange(data) == current;
  map.automatic->setChecked(automatic);
  map.custom->setChecked(!automatic);
  map.custom_widget->setDisabled(automatic);
  map.minimum->setText(format(current.minValue()));
  map.maximum->setText(format(current.maxValue()));
  const bool map_shown = (plot_->getFlags() & PlotWidget::kFlagColorMap) != 0 &&
                         plot_->axisHasColorBar(QwtPlot::yRight) && data != nullptr;
  map.box->setVisible(map_shown);
  map.box->setEnabled(map_shown);

  updateValid();
  // Comes last, so that the size is computed without the groups just hidden.
  resize(minimumSizeHint());
}

PlotAxisRangeDialog::~PlotAxisRangeDialog() = default;

PlotAxisRangeDialog::Group PlotAxisRangeDialog::makeGroup(const QString& name, const QString& title,
                                                          const QString& automatic_text,
                                                          const QString& maximum_text,
                                                          bool with_note, QWidget* parent) {
  // Builds the widgets of one group and appends its two edits to line_edits_. The axis stays -1
  // until the caller sets it, and the note stays null without with_note, so only the axis groups
  // may use it.
  Group group;
  group.box = new QGroupBox(title, parent);
  group.box->setObjectName(name + "_groupbox");
  auto* layout = new QVBoxLayout(group.box);
  group.automatic = new QRadioButton(automatic_text, group.box);
  group.automatic->setObjectName(name + "_auto_radio");
  group.custom = new QRadioButton(tr("Custom"), group.box);
  group.custom->setObjectName(name + "_custom_radio");
  layout->addWidget(group.automatic);
  layout->addWidget(group.custom);
  group.custom_widget = new QWidget(group.box);
  group.custom_widget->setObjectName(name + "_custom_widget");
  auto* row = new QHBoxLayout(group.custom_widget);
  row->setContentsMargins(0, 0, 0, 0);
  group.minimum = new QLineEdit(group.custom_widget);
  group.minimum->setObjectName(name + "_min_lineedit");
  group.maximum = new QLineEdit(group.custom_widget);
  group.maximum->setObjectName(name + "_max_lineedit");
  auto* minimum_label = new QLabel(tr("Minimum:"), group.custom_widget);
  minimum_label->setBuddy(group.minimum);
  auto* maximum_label = new QLabel(maximum_text, group.custom_widget);
  maximum_label->setBuddy(group.maximum);
  maximum_label->setIndent(9);
  row->addWidget(minimum_label);
  row->addWidget(group.minimum);
  row->addWidget(maximum_label);
  row->addWidget(group.maximum);
  layout->addWidget(group.custom_widget);
  line_edits_.push_back(group.minimum);
  line_edits_.push_back(group.maximum);
  if (with_note) {
    group.note = new QLabel(tr("<b>Note:</b> The values may be scaled to preserve aspect ratio."),
                            group.box);
    group.note->setObjectName(name + "_aspect_note_label");
    layout->addWidget(group.note);
  }
  return group;
}

QwtMatrixRasterData* PlotAxisRangeDialog::findMatrixData() const {
  if (!plot_)
    return nullptr;
  // The first spectrogram with a colour map decides: if its data is of another type, the cast
  // gives null and the search does not go on.
  for (QwtPlotSpectrogram* spectrogram : plot_->getSpectrograms()) {
    if (spectrogram != nullptr && spectrogram->colorMap() != nullptr)
      return dynamic_cast<QwtMatrixRasterData*>(spectrogram->data());
  }
  return nullptr;
}

bool PlotAxisRangeDialog::isValid() {
  bool valid = true;
  for (QLineEdit* edit : line_edits_) {
    // Called for each edit before the results are combined, so that the style of every edit is
    // refreshed even after an invalid one was found. An invalid text in a disabled edit, as under
    // Automatic, does not count.
    const bool edit_valid = setLineEditValidStyle(edit);
    valid = valid && (edit_valid || !edit->isEnabled());
  }
  return valid;
}

void PlotAxisRangeDialog::updateValid() {
  button_box_->button(QDialogButtonBox::Ok)->setEnabled(isValid());
}

void PlotAxisRangeDialog::accept() {
  // OK is disabled while an edit is invalid, so this holds for a click; a direct call with invalid
  // input leaves the dialog open and the plot unchanged.
  if (!PELZO_SOFT_ASSERT(isValid()))
    return;
  // The plot may have gone while the dialog was open: nothing to apply then.
  if (!plot_) {
    QDialog::accept();
    return;
  }
  QwtPlot* qwt = plot_->getQwtPlot();
  for (int i = 0; i < 4; ++i) {
    const Group& group = groups_[i];
    if (!group.box->isEnabled())
      continue;
    if (group.custom->isChecked()) {
      qwt->setAxisScale(group.axis, QLocale::c().toDouble(group.minimum->text()),
                        QLocale::c().toDouble(group.maximum->text()));
    } else {
      // Replaces the former custom limits. setAxisScale() turns autoscaling off, so it has to be
      // turned on after this call and not before.
      qwt->setAxisScale(group.axis, 0.0, 0.0);
      qwt->setAxisAutoScale(group.axis, true);
    }
  }
  const Group& map = groups_[4];
  if (map.box->isEnabled()) {
    // Looked up again, since the plot's spectrograms may have changed since the dialog was built.
    QwtMatrixRasterData* data = findMatrixData();
    QwtInterval interval;
    if (map.custom->isChecked())
      interval = QwtInterval(QLocale::c().toDouble(map.minimum->text()),
                             QLocale::c().toDouble(map.maximum->text()));
    else if (data != nullptr)
      interval = dataRange(data);
    // The same interval goes to the data and to the colour scale on the right axis, so that the
    // colours in the picture and the bar beside it agree.
    if (data != nullptr)
      data->setInterval(Qt::ZAxis, interval);
    plot_->setAxisRanges(plot_->getAxisColorMap(QwtPlot::yRight), interval);
  }
  // Rendering comes before the zoomers, which are to take the new scales as their base and not the
  // old ones.
  plot_->render(true);
  if (plot_->isPrimaryZoomEnabled() && plot_->getPrimaryZoomer())
    plot_->getPrimaryZoomer()->setZoomBase(false);
  if (plot_->isSecondaryZoomEnabled() && plot_->getSecondaryZoomer())
    plot_->getSecondaryZoomer()->setZoomBase(false);
  QDialog::accept();
}
