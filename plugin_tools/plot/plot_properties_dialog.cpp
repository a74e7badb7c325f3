/*
 * Builds the plot appearance dialog from static tables of tabs, groups and rows, and carries
 * values between its widgets and the plot's settings. Widgets are found again by object names
 * derived from the row names, so building, loading and saving must agree on those names. Loading
 * shows the current value of each row and ticks its override box if a setting is stored. From then
 * on the enabled state of an editor stands for the override: accepting stores the values of
 * enabled editors and removes the settings of disabled ones. Colours and fonts wait in maps until
 * then, so cancelling drops them.
 */
#include "plugin_tools/plot/plot_properties_dialog.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_text.h>
#include <qwt_text_label.h>

#include <functional>
#include <vector>

namespace {

// The automatic anti-aliasing mode turns anti-aliasing on below this many curves.
constexpr int kAutomaticAntialiasingCurves = 5;

// The kind decides which widgets a row gets, which of them its override box switches and how its
// value is loaded. AlphaColor differs from Color in that the colour dialog offers the alpha
// channel and the preview prints the opacity.
enum class RowKind { Text, Color, AlphaColor, Font, Number, Size, Choice };

// One row of the form. Its widgets are named after `name` with a fixed ending per kind
// ("_override_checkbox", "_lineedit", "_preview_label", "_choose_button", "_spinbox",
// "_combo"); colour, font, number and size rows store under `name` as their key. The rows of
// an axis page carry the page's axis prefix in front of `name` in widget names and keys.
struct Row {
  // Untranslated source text; it is translated when the form is built.
  const char* label;
  RowKind kind;
  const char* name;
  // The limits matter to Number and Size rows only. Colour rows that pass 0, 0 do so just to reach
  // in_container.
  int minimum = 0;
  int maximum = 0;
  // The row's field sits in "<name>_container" and its label is "<name>_label", so that the
  // whole row can be switched off.
  bool in_container = false;
};

// One titled box of a tab page. All its rows share the axis, which later tells shownValue() where
// to read their values.
struct Group {
  const char* title;
  const char* object_name;
  int axis;  // -1 for plot-level rows, PLOT_DEFAULT_AXIS for the axis defaults
  std::vector<Row> rows;
};

// One page of the main tab widget. Its object name is also how the constructor finds the page that
// it takes out for plots without curves or mesh.
struct Tab {
  const char* title;
  const char* object_name;
  std::vector<Group> groups;
  bool per_axis_pages = false;  // ends with the "Per-Axis Settings" group
};

// One page of the inner tab widget. Each page shows the same axisRows(), told apart by the prefix
// of its axis.
struct AxisPage {
  const char* title;
  const char* object_name;
  int axis;
};

// Marks a literal for translation but leaves it a plain string, so the static tables hold no
// translated text. The context must be the one that translated() looks up, otherwise the labels
// stay untranslated.
#define TR(text) QT_TRANSLATE_NOOP("PlotPropertiesDialog", text)

// Adding a row here is enough for colours and fonts, which are loaded and saved generically by
// key. A new Text, Number, Size or Choice row also needs its own lines in accept(), and every new
// row needs a case in shownValue().
const std::vector<Tab>& tabs() {
  static const std::vector<Tab> kTabs = {
      {TR("&General"),
       "general_tab",
       {{TR("Title"),
         "title_groupbox",
         -1,
         {{TR("&Title Text:"), RowKind::Text, "plot_title_text"},
          {TR("Text Color:"), RowKind::Color, "plot_title_color"},
          {TR("Title Font:"), RowKind::Font, "plot_title_font"}}},
        {TR("Plot"),
         "plot_groupbox",
         -1,
         {{TR("&Plot Background:"), RowKind::Color, "plot_background"},
          {TR("Canvas Background:"), RowKind::Color, "canvas_background"},
          {TR("Grid Enabled:"), RowKind::Choice, "grid_enabled"},
          {TR("Grid Color:"), RowKind::Color, "grid_color"},
          {TR("Plot Dimensions (Pixels):"), RowKind::Size, "plot_dimensions", 150, 10000}}},
        {TR("Legend"),
         "legend_groupbox",
         -1,
         {{TR("Show &Legend:"), RowKind::Choice, "legend_enabled"},
          {TR("Text Color:"), RowKind::Color, "legend_text_color"},
          {TR("Legend Font:"), RowKind::Font, "legend_font"}}}}},
      {TR("Cur&ves"),
       "curves_tab",
       {{TR("Curves"),
         "curves_groupbox",
         -1,
         {{TR("Curve A&nti-Aliasing:"), RowKind::Choice, "plot_curve_aa"},
          {TR("Defau&lt Thickness:"), RowKind::Number, "curve_default_thickness", 1, 20},
          {TR("Default Symbol Si&ze:"), RowKind::Number, "curve_default_symbol_size", 2, 20}}}}},
      {TR("&Mesh and Polygons"),
       "mesh_tab",
       {{TR("Mesh and Polygons"),
         "mesh_groupbox",
         -1,
         {{TR("Line Thickness:"), RowKind::Number, "mesh_line_thickness", 1, 20},
          {TR("&Line Color:"), RowKind::Color, "mesh_line_color"},
          {TR("Selected Line Color:"), RowKind::Color, "mesh_selected_line_color", 0, 0, true},
          {TR("Selected Fill Color:"), RowKind::AlphaColor, "mesh_selected_fill_color", 0, 0, true},
          {TR("ID Text Color:"), RowKind::Color, "mesh_id_text_color"},
          {TR("ID Text Font:"), RowKind::Font, "mesh_id_font"}}}}},
      {TR("&Axes"),
       "axes_tab",
       {{TR("Axis Defaults"),
         "axis_defaults_groupbox",
         PLOT_DEFAULT_AXIS,
         {{TR("Axis &Title Color:"), RowKind::Color, "axis_title_color"},
          {TR("Axis Title Font:"), RowKind::Font, "axis_title_font"},
          {TR("Tick Label Color:"), RowKind::Color, "axis_tick_label_color"},
          {TR("Tick Label Font:"), RowKind::Font, "axis_tick_label_font"}}}},
       true},
  };
  return kTabs;
}

// The rows of every axis page, named without the axis prefix.
const std::vector<Row>& axisRows() {
  // Colours and fonts reuse the names of the "Axis Defaults" group. The prefix keeps them apart:
  // "axis_title_color" is the default for the axes, "left_axis_title_color" the override of the
  // left axis.
  static const std::vector<Row> kRows = {
      {TR("Title Text:"), RowKind::Text, "axis_title_text"},
      {TR("Title Color:"), RowKind::Color, "axis_title_color"},
      {TR("Title Font:"), RowKind::Font, "axis_title_font"},
      {TR("Tick Label Precision:"), RowKind::Number, "axis_tick_label_precision", 1, 100},
      {TR("Tick Label Color:"), RowKind::Color, "axis_tick_label_color"},
      {TR("Tick Label Font:"), RowKind::Font, "axis_tick_label_font"},
  };
  return kRows;
}

const std::vector<AxisPage>& axisPages() {
  // Titles are looked up in the translations when the pages are built, while the axis number
  // selects both the prefix and the settings to read and write.
  static const std::vector<AxisPage> kPages = {
      {TR("&Bottom Axis"), "bottom_axis_settings_widget", QwtPlot::xBottom},
      {TR("&Left Axis"), "left_axis_settings_widget", QwtPlot::yLeft},
      {TR("&Right Axis"), "right_axis_settings_widget", QwtPlot::yRight},
  };
  return kPages;
}

#undef TR

// An axis without a page of its own gets an empty prefix, and so the bare names.
QString axisPrefix(int axis) {
  switch (axis) {
    case QwtPlot::yLeft:
      return QStringLiteral("left_");
    case QwtPlot::yRight:
      return QStringLiteral("right_");
    case QwtPlot::xBottom:
      return QStringLiteral("bottom_");
    default:
      return QString();
  }
}

// Calls fn(row, full name, axis) for every row: the tabs' rows in form order, then the rows of
// the axis pages. The full name carries the axis prefix on the axis pages.
void forEachRow(const std::function<void(const Row&, const QString&, int)>& fn) {
  // Loading and range lookup both go through this walk, so they see the same rows under the same
  // names.
  for (const Tab& tab : tabs()) {
    for (const Group& group : tab.groups) {
      for (const Row& row : group.rows) fn(row, QString::fromLatin1(row.name), group.axis);
    }
    if (tab.per_axis_pages) {
      for (const AxisPage& page : axisPages()) {
        for (const Row& row : axisRows())
          fn(row, axisPrefix(page.axis) + QString::fromLatin1(row.name), page.axis);
      }
    }
  }
}

// The widgets that a row's override check box switches.
QStringList enabledWidgets(RowKind kind, const QString& name) {
  // The colour preview is not listed and stays as it is. The choose button is listed for colours
  // and fonts, because accept() reads the override from that button.
  switch (kind) {
    case RowKind::Text:
      return {name + "_lineedit"};
    case RowKind::Font:
      return {name + "_lineedit", name + "_choose_button"};
    case RowKind::Color:
    case RowKind::AlphaColor:
      return {name + "_choose_button"};
    case RowKind::Number:
      return {name + "_spinbox"};
    case RowKind::Size:
      // Switching the surrounding widget switches both spin boxes at once.
      return {name + "_container_widget"};
    case RowKind::Choice:
      // Choice rows have no override box; their combo box holds the default as an item of its own.
      break;
  }
  return {};
}

// Looks up a text of the tables at run time, in the context under which TR marked it.
QString translated(const char* text) {
  return QCoreApplication::translate("PlotPropertiesDialog", text);
}

// Typed values below the range snap to the nearest limit instead of going back to the previous
// value: 100 typed into a box of 150 to 10000 becomes 150.
QSpinBox* spinBox(const QString& name, int minimum, int maximum, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(minimum, maximum);
  box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  return box;
}

// Falls back to the first tab when nothing is stored or the stored value is not a number. The
// index may still be out of range, so callers compare it with their tab count.
int storedTabIndex(const QString& key) {
  if (!AppSettings::valueExists(key))
    return 0;
  bool ok = false;
  const int index = AppSettings::getValue(key).toInt(&ok);
  return ok ? index : 0;
}

}  // namespace

// Finds the allowed range of a stored number by its settings key, from the same table that limits
// the spin boxes. The key "top_axis_tick_label_precision" loses its prefix and matches the row
// "axis_tick_label_precision", which gives 1 to 100. Keys of other kinds, such as colours and
// fonts, and unknown keys give no value.
std::optional<std::pair<int, int>> PlotPropertiesDialog::valueRange(const QString& key) {
  // Axis keys count for every axis, also those without a page of their own.
  QString name = key;
  for (const char* prefix : {"left_", "right_", "bottom_", "top_"}) {
    if (name.startsWith(QLatin1String(prefix))) {
      // At most one prefix is removed, so the rest of the key is compared as it stands.
      name.remove(0, int(qstrlen(prefix)));
      break;
    }
  }
  std::optional<std::pair<int, int>> range;
  forEachRow([&](const Row& row, const QString& full_name, int) {
    // Colour rows carry 0 and 0 as limits, which are not a range, so only the two numeric kinds
    // may answer.
    if ((row.kind == RowKind::Number || row.kind == RowKind::Size) &&
        (full_name == key || QLatin1String(row.name) == name))
      range = std::make_pair(row.minimum, row.maximum);
  });
  return range;
}

// The order matters: the form must exist before anything is looked up by name, rows and combo
// boxes are filled next, and the active tabs come last, when the number of tabs is final. If the
// plot is already gone, the dialog stays empty.
PlotPropertiesDialog::PlotPropertiesDialog(const QPointer<PlotWidget>& plot, QWidget* parent)
    : QDialog(parent), plot_(plot) {
  if (!PELZO_SOFT_ASSERT(plot_))
    return;
  // Goes in front of the keys that remember the active tabs, so they are kept per settings prefix
  // of the plot.
  key_prefix_ = plot_->getSettingsPrefix() + "/plot";
  buildForm();
  applyDpiScaling(this);

  auto* main_tabs = findChild<QTabWidget*>("main_tab_widget");
  // removeTab() does not delete the page. Its widgets remain children of the dialog, so loadRows()
  // and accept() still find them and a hidden tab's settings are written back like the others.
  if ((plot_->getFlags() & PlotWidget::kFlagCurves) == 0)
    main_tabs->removeTab(main_tabs->indexOf(findChild<QWidget*>("curves_tab")));
  if ((plot_->getFlags() & PlotWidget::kFlagMesh) == 0)
    main_tabs->removeTab(main_tabs->indexOf(findChild<QWidget*>("mesh_tab")));
  // The layout does not let the dialog shrink below its minimum, so this opens it as small as the
  // form allows, in place of the size set in buildForm().
  resize(1, 1);

  loadRows();
  // Without mesh selection the two selection colours have no use. Disabling the containers covers
  // the override box, preview and button inside them, whatever their own state; the labels stand
  // outside and are switched separately.
  if (!plot_->isMeshSelectionEnabled()) {
    for (const char* name :
         {"mesh_selected_line_color_label", "mesh_selected_line_color_container",
          "mesh_selected_fill_color_label", "mesh_selected_fill_color_container"})
      multiSetEnabled({QString::fromLatin1(name)}, false);
  }
  loadComboBoxes();
  restoreActiveTabs();
}

PlotPropertiesDialog::~PlotPropertiesDialog() = default;

// Creates every widget but fills in no values. No pointers are kept in the object: later code
// relies on the object names given here, so renaming a widget means changing every lookup of it.
void PlotPropertiesDialog::buildForm() {
  setObjectName("PlotPropertiesDialog");
  setWindowTitle(tr("Plot Appearance"));
  setModal(true);
  resize(476, 555);
  auto* layout = new QVBoxLayout(this);
  auto* main_tabs = new QTabWidget(this);
  main_tabs->setObjectName("main_tab_widget");
  layout->addWidget(main_tabs);
  // Collects the focusable widgets in the order of creation; the chain is linked at the end.
  std::vector<QWidget*> tab_order = {main_tabs};

  // One form layout row: label, then check box, editor (stretch 1) and choose button.
  const auto addRow = [&tab_order](QFormLayout* form, QWidget* parent, const Row& row,
                                   const QString& name) {
    auto* label = new QLabel(translated(row.label), parent);
    label->setObjectName(name + "_label");
    // The items are added by loadComboBoxes(). There is neither an override box nor a container,
    // hence the early return.
    if (row.kind == RowKind::Choice) {
      auto* combo = new QComboBox(parent);
      combo->setObjectName(name + "_combo");
      label->setBuddy(combo);
      form->addRow(label, combo);
      tab_order.push_back(combo);
      return;
    }
    QWidget* field_parent = parent;
    // Created without a parent: it is owned by the container if there is one, otherwise by the
    // form once addRow() takes it.
    auto* field = new QHBoxLayout();
    QWidget* container = nullptr;
    // A layout cannot be disabled, a widget can, so rows that must be switched off as a whole get
    // a widget around their field. The margins go to zero to keep them aligned with the other
    // rows.
    if (row.in_container) {
      container = new QWidget(parent);
      container->setObjectName(name + "_container");
      field_parent = container;
      field->setContentsMargins(0, 0, 0, 0);
      container->setLayout(field);
    }
    auto* checkbox = new QCheckBox(field_parent);
    checkbox->setObjectName(name + "_override_checkbox");
    checkbox->setToolTip(tr("Override"));
    // The label's shortcut leads to the override box, which can take the focus even while the
    // editor is disabled.
    label->setBuddy(checkbox);
    field->addWidget(checkbox);
    tab_order.push_back(checkbox);
    // Called after the preview or edit has been added, so the button comes last both in the row
    // and in the tab order.
    const auto chooseButton = [&]() {
      auto* button = new QPushButton(tr("Choose..."), field_parent);
      button->setObjectName(name + "_choose_button");
      field->addWidget(button);
      tab_order.push_back(button);
    };
    switch (row.kind) {
      case RowKind::Text: {
        auto* edit = new QLineEdit(field_parent);
        edit->setObjectName(name + "_lineedit");
        field->addWidget(edit, 1);
        tab_order.push_back(edit);
        break;
      }
      case RowKind::Color:
      case RowKind::AlphaColor: {
        auto* preview = new QLabel(field_parent);
        preview->setObjectName(name + "_preview_label");
        // The label is empty for colours without alpha, so the frame and the background are all
        // that shows.
        preview->setFrameShape(QFrame::StyledPanel);
        preview->setAlignment(Qt::AlignCenter);
        field->addWidget(preview, 1);
        chooseButton();
        break;
      }
      case RowKind::Font: {
        // Fonts come only from the font dialog; the edit shows the choice.
        auto* edit = new QLineEdit(field_parent);
        edit->setObjectName(name + "_lineedit");
        edit->setReadOnly(true);
        field->addWidget(edit, 1);
        tab_order.push_back(edit);
        chooseButton();
        break;
      }
      case RowKind::Number: {
        QSpinBox* box = spinBox(name + "_spinbox", row.minimum, row.maximum, field_parent);
        field->addWidget(box, 1);
        tab_order.push_back(box);
        break;
      }
      case RowKind::Size: {
        auto* sizes = new QWidget(field_parent);
        sizes->setObjectName(name + "_container_widget");
        auto* sizes_layout = new QHBoxLayout(sizes);
        sizes_layout->setContentsMargins(0, 0, 0, 0);
        // These names are fixed and do not contain the row's name, so the form can hold only one
        // Size row. loadRows() and accept() look for the same two spin boxes.
        for (const char* which : {"width", "height"}) {
          auto* size_label = new QLabel(which[0] == 'w' ? tr("Width:") : tr("Height:"), sizes);
          size_label->setObjectName(QString("plot_%1_label").arg(which));
          size_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
          QSpinBox* box =
              spinBox(QString("plot_%1_spinbox").arg(which), row.minimum, row.maximum, sizes);
          box->setSingleStep(10);
          // Holding an arrow speeds up the stepping, which helps in a range up to 10000.
          box->setAccelerated(true);
          size_label->setBuddy(box);
          sizes_layout->addWidget(size_label);
          sizes_layout->addWidget(box, 1);
          tab_order.push_back(box);
        }
        field->addWidget(sizes, 1);
        break;
      }
      // Handled before the switch; listed so that every kind has a case.
      case RowKind::Choice:
        break;
    }
    if (container != nullptr)
      form->addRow(label, container);
    else
      form->addRow(label, field);
  };

  // Passing the parent to the layout installs it there, so the caller only has to add rows.
  const auto newForm = [](QWidget* parent) {
    auto* form = new QFormLayout(parent);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
  };

  for (const Tab& tab : tabs()) {
    auto* page = new QWidget(main_tabs);
    page->setObjectName(tab.object_name);
    auto* page_layout = new QVBoxLayout(page);
    for (const Group& group : tab.groups) {
      auto* box = new QGroupBox(translated(group.title), page);
      box->setObjectName(group.object_name);
      QFormLayout* form = newForm(box);
      for (const Row& row : group.rows) addRow(form, box, row, QString::fromLatin1(row.name));
      page_layout->addWidget(box);
    }
    // The inner tab widget goes below the tab's own groups, so the defaults for the axes stand
    // above the pages that override them.
    if (tab.per_axis_pages) {
      auto* box = new QGroupBox(tr("Per-Axis Settings"), page);
      box->setObjectName("per_axis_settings_groupbox");
      auto* box_layout = new QVBoxLayout(box);
      auto* axis_tabs = new QTabWidget(box);
      axis_tabs->setObjectName("per_axis_settings_tab_widget");
      box_layout->addWidget(axis_tabs);
      tab_order.push_back(axis_tabs);
      for (const AxisPage& axis_page : axisPages()) {
        auto* axis_widget = new QWidget(axis_tabs);
        axis_widget->setObjectName(axis_page.object_name);
        QFormLayout* form = newForm(axis_widget);
        // Widget names must be unique in the whole dialog because findChild() searches all levels;
        // without the prefix the three pages and the defaults would share names.
        for (const Row& row : axisRows())
          addRow(form, axis_widget, row, axisPrefix(axis_page.axis) + row.name);
        axis_tabs->addTab(axis_widget, translated(axis_page.title));
      }
      page_layout->addWidget(box);
    }
    // Takes up the spare height, so the groups stay at the top of the page instead of being spread
    // out.
    page_layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    main_tabs->addTab(page, translated(tab.title));
  }

  auto* button_box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  button_box->setObjectName("buttonBox");
  button_box->setOrientation(Qt::Horizontal);
  layout->addWidget(button_box);
  tab_order.push_back(button_box);
  // Both buttons end in overrides of this class, since each way out must also remember the active
  // tabs.
  connect(button_box, &QDialogButtonBox::accepted, this, &PlotPropertiesDialog::accept);
  connect(button_box, &QDialogButtonBox::rejected, this, &PlotPropertiesDialog::reject);
  // Each call links one neighbouring pair, so the whole order results from running through the
  // list from front to back. It starts at 1 because entry 0, the main tab widget, has no
  // predecessor.
  for (size_t i = 1; i < tab_order.size(); ++i) setTabOrder(tab_order[i - 1], tab_order[i]);
  main_tabs->setCurrentIndex(0);
}

// Returns what the plot shows now for a row, whether it is overridden or not, so an unticked row
// still displays the value in effect. The name comes without axis prefix and the axis says which
// one is meant; a negative axis means the plot itself. An unknown name gives an invalid variant.
QVariant PlotPropertiesDialog::shownValue(const QString& name, int axis) const {
  const PlotSettings& settings = *plot_->getSettings();
  if (axis >= 0) {
    if (name == "axis_title_text")
      return settings.getAxisTitleText(axis);
    if (name == "axis_title_color")
      return settings.getAxisTitleColor(axis);
    if (name == "axis_title_font")
      return settings.getAxisTitleFont(axis);
    if (name == "axis_tick_label_precision")
      return settings.getAxisTickLabelPrecision(axis);
    if (name == "axis_tick_label_color")
      return settings.getAxisTickLabelColor(axis);
    if (name == "axis_tick_label_font")
      return settings.getAxisTickLabelFont(axis);
    return {};
  }
  // Titles, backgrounds, grid colour and size are read from the live widgets, the remaining rows
  // from the settings or the plot's own getters.
  const CurveQwtPlot* qwt = plot_->getQwtPlot();
  if (name == "plot_title_text")
    return qwt->title().text();
  if (name == "plot_title_color")
    return qwt->title().color();
  if (name == "plot_title_font")
    return qwt->titleLabel()->font();
  if (name == "plot_background")
    return qwt->palette().color(QPalette::Active, QPalette::Window);
  if (name == "canvas_background")
    return qwt->canvas()->palette().color(QPalette::Active, QPalette::Window);
  if (name == "grid_enabled")
    return plot_->isGridEnabled();
  if (name == "grid_color")
    return plot_->getGrid()->majorPen().color();
  // Without a widget the size is invalid, -1 by -1, and the spin boxes then raise it to their
  // minimum of 150.
  if (name == "plot_dimensions")
    return plot_->getWidget() ? plot_->getWidget()->size() : QSize();
  if (name == "legend_enabled")
    return plot_->hasLegend();
  if (name == "legend_text_color")
    return settings.getLegendTextColor();
  if (name == "legend_font")
    return settings.getLegendFont();
  if (name == "plot_curve_aa")
    return settings.getCurveAntialiasing();
  if (name == "curve_default_thickness")
    return settings.getCurveDefaultThickness();
  if (name == "curve_default_symbol_size")
    return settings.getCurveDefaultSymbolSize();
  if (name == "mesh_line_thickness")
    return settings.getMeshLineThickness();
  if (name == "mesh_line_color")
    return settings.getMeshLineColor();
  if (name == "mesh_selected_line_color")
    return settings.getMeshSelectedLineColor();
  if (name == "mesh_selected_fill_color")
    return settings.getMeshSelectedFillColor();
  if (name == "mesh_id_text_color")
    return settings.getMeshIdTextColor();
  if (name == "mesh_id_font")
    return settings.getMeshIdFont();
  return {};
}

// Fills each row and sets its override box. It needs the complete form and a living plot.
void PlotPropertiesDialog::loadRows() {
  const PlotSettings& settings = *plot_->getSettings();
  forEachRow([&](const Row& row, const QString& name, int axis) {
    // Combo boxes need their items first, so loadComboBoxes() deals with them.
    if (row.kind == RowKind::Choice)
      return;
    // The bare row name goes with the axis here, while the widgets and the settings key use the
    // full name: "axis_title_font" with the left axis fills "left_axis_title_font_lineedit".
    const QVariant value = shownValue(row.name, axis);
    const bool title_text = row.kind == RowKind::Text;
    // Titles are not looked up by key. Whether they are overridden comes from their own flags,
    // passed on as the forced state.
    const QString key = title_text ? QString() : name;
    std::optional<bool> forced;
    if (title_text) {
      // A negative axis is the plot title, any other one an axis title.
      forced = axis < 0 ? settings.plot_title_text_overridden_ : settings.axisTitleOverridden(axis);
    }
    setupOverrideCheckbox(name + "_override_checkbox", key, enabledWidgets(row.kind, name), forced);
    switch (row.kind) {
      case RowKind::Color:
      case RowKind::AlphaColor:
        setupColorChooser(name + "_choose_button", name + "_preview_label", key,
                          value.value<QColor>(), row.kind == RowKind::AlphaColor);
        break;
      case RowKind::Font:
        setupFontChooser(name + "_choose_button", name + "_lineedit", key, value.value<QFont>());
        break;
      case RowKind::Text:
        if (auto* edit = findChild<QLineEdit*>(name + "_lineedit"))
          edit->setText(value.toString());
        break;
      case RowKind::Number:
        if (auto* box = findChild<QSpinBox*>(name + "_spinbox"))
          box->setValue(value.toInt());
        break;
      case RowKind::Size: {
        const QSize size = value.toSize();
        if (auto* box = findChild<QSpinBox*>("plot_width_spinbox"))
          box->setValue(size.width());
        if (auto* box = findChild<QSpinBox*>("plot_height_spinbox"))
          box->setValue(size.height());
        break;
      }
      case RowKind::Choice:
        break;
    }
  });
}

// Adds the items and selects the current ones. The data of an item, not its position or text, is
// what is compared here and read back in accept().
void PlotPropertiesDialog::loadComboBoxes() {
  const auto select = [this](const char* name, const QVariant& value) {
    // A value that no item carries gives index -1, which leaves the box without a current item;
    // accept() takes that as "do not touch".
    if (auto* combo = findChild<QComboBox*>(name))
      combo->setCurrentIndex(combo->findData(value));
  };
  for (const char* name : {"grid_enabled_combo", "legend_enabled_combo"}) {
    if (auto* combo = findChild<QComboBox*>(name)) {
      combo->addItem(tr("Enabled (default)"), true);
      combo->addItem(tr("Disabled"), false);
    }
  }
  if (auto* combo = findChild<QComboBox*>("plot_curve_aa_combo")) {
    // The numbers 0, 1 and 2 are the stored modes, so they must not follow a change in the order
    // of the items.
    combo->addItem(tr("Automatic (enabled for < %1 curves)").arg(kAutomaticAntialiasingCurves), 0);
    combo->addItem(tr("Enabled"), 1);
    combo->addItem(tr("Disabled"), 2);
  }
  select("grid_enabled_combo", shownValue("grid_enabled", -1));
  select("legend_enabled_combo", shownValue("legend_enabled", -1));
  select("plot_curve_aa_combo", shownValue("plot_curve_aa", -1));
}

// Ties an override box to the widgets it switches and sets both to the initial state. That state
// is the forced one if given, otherwise whether the settings hold a value under the key.
void PlotPropertiesDialog::setupOverrideCheckbox(const QString& checkbox_name, const QString& key,
                                                 const QStringList& widget_names,
                                                 std::optional<bool> forced_state) {
  QCheckBox* checkbox = findChild<QCheckBox*>(checkbox_name);
  if (!PELZO_SOFT_ASSERT(checkbox))
    return;
  // The slot finds the widgets to switch under the name of the box that sent the signal.
  override_checkbox_map_[checkbox_name].append(widget_names);
  const bool state = forced_state ? *forced_state : plot_->getSettings()->valueExists(key);
  checkbox->setChecked(state);
  // Set directly, because the slot is not connected yet, and because setting an unticked box to
  // unticked emits no signal: its editors would stay enabled and count as overrides.
  multiSetEnabled(widget_names, state);
  connect(checkbox, &QCheckBox::toggled, this, &PlotPropertiesDialog::onOverrideCheckboxToggled,
          Qt::UniqueConnection);
}

// A name without a widget is skipped and the others are still switched.
void PlotPropertiesDialog::multiSetEnabled(const QStringList& widget_names, bool enabled) {
  for (const QString& name : widget_names) {
    QWidget* w = findChild<QWidget*>(name);
    if (!PELZO_SOFT_ASSERT(w))
      continue;
    w->setEnabled(enabled);
  }
}

// Registers the colour under the button's name together with its settings key. The entry holds the
// pending choice from here on; the preview only displays it.
void PlotPropertiesDialog::setupColorChooser(const QString& button_name, const QString& label_name,
                                             const QString& key, const QColor& color, bool alpha) {
  color_chooser_map_.insert(button_name, {label_name, color, alpha, key});
  if (auto* button = findChild<QPushButton*>(button_name))
    connect(button, &QPushButton::clicked, this, &PlotPropertiesDialog::onColorButtonClicked,
            Qt::UniqueConnection);
  setColorPreview(findChild<QLabel*>(label_name), color, alpha);
}

// The counterpart of setupColorChooser() for fonts: the entry keeps the real QFont, since the text
// in the edit is a description that cannot be turned back into one.
void PlotPropertiesDialog::setupFontChooser(const QString& button_name,
                                            const QString& lineedit_name, const QString& key,
                                            const QFont& font) {
  font_chooser_map_.insert(button_name, {lineedit_name, font, key});
  if (auto* button = findChild<QPushButton*>(button_name))
    connect(button, &QPushButton::clicked, this, &PlotPropertiesDialog::onFontButtonClicked,
            Qt::UniqueConnection);
  setFontPreview(findChild<QLineEdit*>(lineedit_name), font);
}

// Works only as a slot of the override boxes, because it identifies the row by the sender's name.
// Unticking a box leaves the value in its editor, so ticking it again brings that value back.
void PlotPropertiesDialog::onOverrideCheckboxToggled(bool checked) {
  const QStringList widgets = override_checkbox_map_.value(sender()->objectName());
  if (!PELZO_SOFT_ASSERT(!widgets.empty()))
    return;
  multiSetEnabled(widgets, checked);
}

void PlotPropertiesDialog::onColorButtonClicked() {
  const QString button_name = sender()->objectName();
  if (!PELZO_SOFT_ASSERT(color_chooser_map_.contains(button_name)))
    return;
  // A reference, so the assignment below changes the pending choice in the map.
  ColorChooserEntry& entry = color_chooser_map_[button_name];
  const QColor color = modalQuestions().getColor(
      entry.color, this, tr("Choose Color"),
      entry.alpha ? QColorDialog::ShowAlphaChannel : QColorDialog::ColorDialogOptions());
  // An invalid colour means that the user chose none; the previous choice and its preview stay.
  if (!color.isValid())
    return;
  entry.color = color;
  QLabel* label = findChild<QLabel*>(entry.preview_label);
  if (!PELZO_SOFT_ASSERT(label))
    return;
  setColorPreview(label, entry.color, entry.alpha);
}

// Same course as for colours, except that a cancelled dialog is told by the flag and not by the
// returned value.
void PlotPropertiesDialog::onFontButtonClicked() {
  const QString button_name = sender()->objectName();
  if (!PELZO_SOFT_ASSERT(font_chooser_map_.contains(button_name)))
    return;
  FontChooserEntry& entry = font_chooser_map_[button_name];
  bool ok = false;
  const QFont font = modalQuestions().getFont(&ok, entry.font, this, tr("Choose Font"), {});
  if (!ok)
    return;
  // The next opening of the font dialog starts from this choice, and accept() stores it; the plot
  // does not change before that.
  entry.font = font;
  QLineEdit* lineedit = findChild<QLineEdit*>(entry.lineedit);
  if (!PELZO_SOFT_ASSERT(lineedit))
    return;
  setFontPreview(lineedit, entry.font);
}

// A widget also counts as disabled when one of its parents is, which is how the two size boxes
// follow their container. A missing widget counts as disabled too, so its override is removed.
bool PlotPropertiesDialog::widgetEnabled(const QString& name) const {
  const QWidget* widget = findChild<QWidget*>(name);
  return widget != nullptr && widget->isEnabled();
}

// Writes the whole form into the settings, then applies them to the plot and redraws it. Every row
// is written, changed or not, and an unticked one loses its stored value.
void PlotPropertiesDialog::accept() {
  if (!PELZO_SOFT_ASSERT(plot_))
    return;
  PlotSettings& settings = *plot_->getSettings();

  // Covers plot-level, default and per-axis colours alike, since each entry carries its full
  // settings key.
  for (auto it = color_chooser_map_.cbegin(); it != color_chooser_map_.cend(); ++it) {
    const QPushButton* button = findChild<QPushButton*>(it.key());
    if (!PELZO_SOFT_ASSERT(button))
      continue;
    if (button->isEnabled())
      settings.setValue(it.value().key, colorToHexString(it.value().color));
    else
      settings.removeValue(it.value().key);
  }
  for (auto it = font_chooser_map_.cbegin(); it != font_chooser_map_.cend(); ++it) {
    const QPushButton* button = findChild<QPushButton*>(it.key());
    if (!PELZO_SOFT_ASSERT(button))
      continue;
    // The font is stored in QFont's own string form, not as the description shown in the edit.
    if (button->isEnabled())
      settings.setValue(it.value().key, it.value().font.toString());
    else
      settings.removeValue(it.value().key);
  }

  const auto text = [this](const QString& name) {
    const QLineEdit* edit = findChild<QLineEdit*>(name);
    return edit != nullptr ? edit->text() : QString();
  };
  const auto number = [this](const QString& name) {
    const QSpinBox* box = findChild<QSpinBox*>(name);
    return box != nullptr ? box->value() : 0;
  };

  // The flag is kept apart from the text because an empty title is a valid override: ticked with
  // an empty edit means no title, unticked means the title is not overridden.
  if (widgetEnabled("plot_title_text_lineedit")) {
    settings.plot_title_text_override_ = text("plot_title_text_lineedit");
    settings.plot_title_text_overridden_ = true;
  } else {
    settings.plot_title_text_override_.clear();
    settings.plot_title_text_overridden_ = false;
  }
  // Both boxes share one container and are enabled together, so the width box answers for the
  // pair.
  if (widgetEnabled("plot_width_spinbox"))
    settings.setPlotDimensions(QSize(number("plot_width_spinbox"), number("plot_height_spinbox")));
  else
    settings.unsetPlotDimensions();

  if (widgetEnabled("curve_default_thickness_spinbox"))
    settings.setCurveDefaultThickness(number("curve_default_thickness_spinbox"));
  else
    settings.unsetCurveDefaultThickness();
  if (widgetEnabled("curve_default_symbol_size_spinbox"))
    settings.setCurveDefaultSymbolSize(number("curve_default_symbol_size_spinbox"));
  else
    settings.unsetCurveDefaultSymbolSize();
  if (widgetEnabled("mesh_line_thickness_spinbox"))
    settings.setMeshLineThickness(number("mesh_line_thickness_spinbox"));
  else
    settings.unsetMeshLineThickness();

  // Only the axes with a page are written; the defaults group has no title text or precision.
  for (const AxisPage& page : axisPages()) {
    const QString edit = axisPrefix(page.axis) + "axis_title_text_lineedit";
    if (widgetEnabled(edit))
      settings.setAxisTitleText(page.axis, text(edit));
    else
      settings.unsetAxisTitleText(page.axis);
  }
  for (const AxisPage& page : axisPages()) {
    const QString box = axisPrefix(page.axis) + "axis_tick_label_precision_spinbox";
    if (widgetEnabled(box))
      settings.setAxisTickLabelPrecision(page.axis, number(box));
    else
      settings.unsetAxisTickLabelPrecision(page.axis);
  }

  // Every mode is stored as chosen, the automatic one too: without a stored mode the plot
  // falls back to its built-in mode, which is not the automatic one. A choice that only
  // repeats the built-in mode adds no override, and a stored mode that the list does not
  // offer (no current item) is left as it is.
  if (const auto* combo = findChild<QComboBox*>("plot_curve_aa_combo");
      combo != nullptr && combo->currentIndex() >= 0) {
    // With no stored mode and a built-in mode of 1, for example, choosing 1 stores nothing and
    // choosing 0 stores 0. Once a mode is stored, each choice is written, even one equal to the
    // mode in effect.
    const int mode = combo->currentData().toInt();
    if (settings.valueExists("plot_curve_aa") || mode != settings.getCurveAntialiasing())
      settings.setCurveAntialiasing(mode);
  }
  if (const auto* combo = findChild<QComboBox*>("grid_enabled_combo");
      combo != nullptr && combo->currentIndex() >= 0) {
    // Enabled is the default, so it is expressed by removing the setting; only the disabled state
    // is ever stored from here.
    if (combo->currentData().toBool())
      settings.unsetGridEnabled();
    else
      settings.setGridEnabled(false);
  }
  if (const auto* combo = findChild<QComboBox*>("legend_enabled_combo");
      combo != nullptr && combo->currentIndex() >= 0) {
    if (combo->currentData().toBool())
      settings.unsetLegendEnabled();
    else
      settings.setLegendEnabled(false);
  }

  // All settings must be written by now, since these calls carry them to the plot and the redraw
  // comes after both.
  settings.applyToPlot();
  settings.applyGridAndAxes();
  plot_->render(true);
  saveActiveTabs();
  QDialog::accept();
}

// Cancelling leaves the settings and the plot as they were, but the active tabs are remembered all
// the same.
void PlotPropertiesDialog::reject() {
  saveActiveTabs();
  QDialog::reject();
}

// An index that no longer fits is ignored and the first tab stays: a stored 3 fits a dialog with
// all four tabs, but not one that has lost its curves or mesh page.
void PlotPropertiesDialog::restoreActiveTabs() {
  if (auto* tabs = findChild<QTabWidget*>("main_tab_widget")) {
    const int index = storedTabIndex(key_prefix_ + "/plot_properties_dialog/main_active_tab");
    if (index >= 0 && index < tabs->count())
      tabs->setCurrentIndex(index);
  }
  if (auto* tabs = findChild<QTabWidget*>("per_axis_settings_tab_widget")) {
    const int index = storedTabIndex(key_prefix_ + "/plot_properties_dialog/axis_active_tab");
    if (index >= 0 && index < tabs->count())
      tabs->setCurrentIndex(index);
  }
}

void PlotPropertiesDialog::saveActiveTabs() {
  // A dialog whose plot was gone at construction has no tabs and nothing to remember.
  if (const auto* tabs = findChild<QTabWidget*>("main_tab_widget"))
    AppSettings::setValue(key_prefix_ + "/plot_properties_dialog/main_active_tab",
                          tabs->currentIndex());
  if (const auto* tabs = findChild<QTabWidget*>("per_axis_settings_tab_widget"))
    AppSettings::setValue(key_prefix_ + "/plot_properties_dialog/axis_active_tab",
                          tabs->currentIndex());
}

// Paints the label in the colour itself. color.name() leaves out the alpha value, so the
// background is always opaque and the opacity appears as text.
void setColorPreview(QLabel* label, const QColor& color, bool alpha) {
  if (label == nullptr)
    return;
  // The plain mean of the three channels picks a readable text colour: yellow gives (1 + 1 + 0) /
  // 3 = 0.67 and black text, blue gives 0.33 and white text.
  const double lightness = (color.redF() + color.greenF() + color.blueF()) / 3.0;
  const QColor text_color = lightness > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
  label->setStyleSheet(
      QString("background-color: %1; color: %2;").arg(color.name(), text_color.name()));
  label->setText(alpha ? QCoreApplication::translate("PlotPropertiesDialog", "Opacity: %1/255")
                             .arg(color.alpha())
                       : QString());
}

// Shows the font twice over: the edit is drawn in it and its text names it.
void setFontPreview(QLineEdit* lineedit, const QFont& font) {
  if (lineedit == nullptr)
    return;
  lineedit->setStyleSheet(fontToStyleSheet(font));
  lineedit->setText(fontToDescription(font));
}

// Writes only the properties that the font really sets. A bold 10 point "Sans" gives: font-family:
// "Sans";font-weight: bold;font-size: 10pt;
QString fontToStyleSheet(const QFont& font) {
  QString sheet;
  if (!font.family().isEmpty())
    sheet += QString("font-family: \"%1\";").arg(font.family());
  if (font.bold())
    sheet += "font-weight: bold;";
  if (font.style() == QFont::StyleItalic)
    sheet += "font-style: italic;";
  else if (font.style() == QFont::StyleOblique)
    sheet += "font-style: oblique;";
  // A QFont has its size either in points or in pixels and reports -1 for the other, so the pixel
  // size is asked only when there is no usable point size.
  if (font.pointSizeF() > 1.0)
    sheet += QString("font-size: %1pt;").arg(font.pointSizeF());
  else if (font.pixelSize() > 1)
    sheet += QString("font-size: %1px;").arg(font.pixelSize());
  return sheet;
}

// Builds the readable name from family, weight, style and size in that order, such as "Sans Bold
// Italic 10pt".
QString fontToDescription(const QFont& font) {
  // A free function has no tr() of its own; this one uses the dialog's context, so its words are
  // translated together with the dialog's.
  const auto tr = [](const char* text) {
    return QCoreApplication::translate("PlotPropertiesDialog", text);
  };
  // A font without a family still gets a name, from Qt's default family.
  QString description = font.family().isEmpty() ? font.defaultFamily() : font.family();
  if (font.bold())
    description += " " + tr("Bold");
  if (font.style() == QFont::StyleItalic)
    description += " " + tr("Italic");
  else if (font.style() == QFont::StyleOblique)
    description += " " + tr("Oblique");
  if (font.pointSizeF() >= 2.0)
    description += " " + tr("%1pt").arg(font.pointSizeF());
  else if (font.pixelSize() >= 2)
    description += " " + tr("%1px").arg(font.pixelSize());
  return description;
}
