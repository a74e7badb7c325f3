/*
 * Builds the widget tree of the page: a tab widget with an input tab and a results tab, each split
 * into controls on the left and plots on the right. setupUi() creates the widgets and stores the
 * ones needed later in the public members, which have no initial value, so it has to run before
 * any of them is read. Qt's parent links own the widgets and the form at the root deletes them. No
 * signal is connected and no combo box is filled here. The plot, file row and component containers
 * get an empty layout that is filled from outside.
 */
#include "plugins/tool_usb_cable/usb_cable_widget.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>

namespace {

// Ui_UsbCableWidget is no QObject and so has no tr() of its own. The context string has to match
// the one in the translation files; without a match translate() returns the source text.
QString tr(const char* text) {
  return QCoreApplication::translate("UsbCableWidget", text);
}

// Returns the same pointer with its own type, so a widget can be created, named and assigned in
// one expression.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A row of widgets pushed to the right.
QWidget* rightAligned(QWidget* container, QWidget* child) {
  // The container must not have a layout yet, since Qt keeps the first one and ignores a second.
  // Adding the child to the layout also makes the container its parent, whatever parent it was
  // created with.
  auto* layout = new QHBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  // The stretch comes before the child and takes the spare width, which leaves the child at the
  // right edge.
  layout->addStretch(1);
  layout->addWidget(child);
  return container;
}

}  // namespace

void Ui_UsbCableWidget::setupUi(QWidget* form) {
  form->setObjectName(QStringLiteral("UsbCableWidget"));
  // Only a starting size; the layouts follow any later resize.
  form->resize(872, 598);
  auto* form_layout = new QVBoxLayout(form);
  form_layout->setContentsMargins(0, 0, 0, 0);
  auto* widget = named(new QWidget(form), "widget");
  form_layout->addWidget(widget);
  auto* widget_layout = new QVBoxLayout(widget);
  widget_layout->setContentsMargins(0, 0, 0, 0);
  main_tabwidget = named(new QTabWidget(widget), "main_tabwidget");
  widget_layout->addWidget(main_tabwidget);

  // ---- Input tab ------------------------------------------------------------------------
  input_files_tab = named(new QWidget(), "input_files_tab");
  // The page is created without a parent and the tab widget takes it over here. The order of the
  // addTab() calls sets the indexes: 0 for the input tab, 1 for the results.
  main_tabwidget->addTab(input_files_tab, tr("Input Matrices"));
  auto* input_tab_layout = new QVBoxLayout(input_files_tab);
  input_files_tab_splitter =
      named(new QSplitter(Qt::Horizontal, input_files_tab), "input_files_tab_splitter");
  input_tab_layout->addWidget(input_files_tab_splitter);

  // A splitter adds a widget created as its child by itself, so there is no addWidget() call.
  // Creation order is the order on screen: input_panel on the left, plot_panel, created further
  // down, on the right.
  auto* input_panel = named(new QWidget(input_files_tab_splitter), "input_panel");
  auto* input_layout = new QVBoxLayout(input_panel);
  auto* form_rows = new QFormLayout();
  input_layout->addLayout(form_rows);

  compliance_type_combo = named(new QComboBox(input_panel), "compliance_type_combo");
  form_rows->addRow(named(new QLabel(tr("Compliance:"), input_panel), "label_4"),
                    compliance_type_combo);

  auto* radios = new QWidget(input_panel);
  auto* radios_layout = new QHBoxLayout(radios);
  radios_layout->setContentsMargins(0, 0, 0, 0);
  vna_4ports_radio = named(new QRadioButton(tr("&4 ports"), radios), "vna_4ports_radio");
  vna_12ports_radio = named(new QRadioButton(tr("&12 ports"), radios), "vna_12ports_radio");
  radios_layout->addWidget(vna_4ports_radio);
  radios_layout->addWidget(vna_12ports_radio);
  radios_layout->addStretch(1);
  // The group is no widget and sits in no layout, so the form is its parent and deletes it. It is
  // exclusive by default: checking one radio button unchecks the other.
  vna_ports_buttongroup = new QButtonGroup(form);
  vna_ports_buttongroup->setObjectName(QStringLiteral("vna_ports_buttongroup"));
  // Without an explicit id the group counts down from -2, because -1 stands for "no button". The
  // ids therefore depend on the order of these two calls, and swapping them would change what
  // checkedId() returns for each choice.
  vna_ports_buttongroup->addButton(vna_4ports_radio);   // id -2
  vna_ports_buttongroup->addButton(vna_12ports_radio);  // id -3
  // Checked before outside code can connect to the button, so this first choice reaches no slot of
  // the page's user.
  vna_4ports_radio->setChecked(true);
  form_rows->addRow(named(new QLabel(tr("VNA type:"), input_panel), "label_5"), radios);

  // Label and field are both members because hiding a form row this way takes both; hiding the
  // field alone would leave its label standing.
  input_s12p_label = named(new QLabel(tr("Input matrix:"), input_panel), "input_s12p_label");
  input_s12p_container = named(new QWidget(input_panel), "input_s12p_container");
  auto* s12p_layout = new QHBoxLayout(input_s12p_container);
  s12p_layout->setContentsMargins(0, 0, 0, 0);
  input_s12p_lineedit = named(new QLineEdit(input_s12p_container), "input_s12p_lineedit");
  // The text can be selected and copied but not typed, so it changes only through code.
  input_s12p_lineedit->setReadOnly(true);
  input_s12p_browse_button =
      named(new QPushButton(input_s12p_container), "input_s12p_browse_button");
  input_s12p_browse_button->setToolTip(tr("Browse..."));
  s12p_layout->addWidget(input_s12p_lineedit);
  s12p_layout->addWidget(input_s12p_browse_button);
  form_rows->addRow(input_s12p_label, input_s12p_container);

  port_order_s12p_label =
      named(new QLabel(tr("Port order:"), input_panel), "port_order_s12p_label");
  port_order_s12p_combo = named(new QComboBox(input_panel), "port_order_s12p_combo");
  form_rows->addRow(port_order_s12p_label, port_order_s12p_combo);

  load_fileset_container = named(new QWidget(input_panel), "load_fileset_container");
  load_all_files_button =
      named(new QPushButton(tr("Load All Files From Folder..."), load_fileset_container),
            "load_all_files_button");
  // addRow() with a single widget spans the label and the field column.
  form_rows->addRow(rightAligned(load_fileset_container, load_all_files_button));

  port_order_all_label =
      named(new QLabel(tr("Port order for all:"), input_panel), "port_order_all_label");
  port_order_all_container = named(new QWidget(input_panel), "port_order_all_container");
  auto* all_layout = new QHBoxLayout(port_order_all_container);
  all_layout->setContentsMargins(0, 0, 0, 0);
  port_order_all_combo = named(new QComboBox(port_order_all_container), "port_order_all_combo");
  port_order_all_set_button =
      named(new QPushButton(tr("Set"), port_order_all_container), "port_order_all_set_button");
  all_layout->addWidget(port_order_all_combo, 1);
  all_layout->addWidget(port_order_all_set_button);
  form_rows->addRow(port_order_all_label, port_order_all_container);

  file_set_scrollarea = named(new QScrollArea(input_panel), "file_set_scrollarea");
  // Lets the rows' container follow the size of the viewport; otherwise it would stay at its own
  // preferred size.
  file_set_scrollarea->setWidgetResizable(true);
  input_files_container = named(new QWidget(), "input_files_container");
  // The rule reaches every line edit below the container, including those of rows added later. The
  // width is in em and so grows with the font.
  input_files_container->setStyleSheet(QStringLiteral("QLineEdit {\n\tmin-width: 6em;\n}"));
  input_files_container_layout = new QGridLayout(input_files_container);
  input_files_container_layout->setObjectName(QStringLiteral("input_files_container_layout"));
  input_files_container_layout->setContentsMargins(0, 0, 0, 0);
  // The container gets its layout before this call, as a layout set afterwards would leave the
  // content invisible. The scroll area now owns the container.
  file_set_scrollarea->setWidget(input_files_container);
  // The only item of the panel with a stretch factor, so spare height goes to the file rows and
  // not to the controls around them.
  input_layout->addWidget(file_set_scrollarea, 1);

  groupBox = named(new QGroupBox(tr("Components to Plot"), input_panel), "groupBox");
  auto* group_layout = new QVBoxLayout(groupBox);
  input_plot_components_container = named(new QWidget(groupBox), "input_plot_components_container");
  input_plot_components_container_layout = new QVBoxLayout(input_plot_components_container);
  input_plot_components_container_layout->setObjectName(
      QStringLiteral("input_plot_components_container_layout"));
  input_plot_components_container_layout->setContentsMargins(0, 0, 0, 0);
  group_layout->addWidget(input_plot_components_container);
  input_layout->addWidget(groupBox);

  calculate_button = named(new QPushButton(tr("Calculate"), input_panel), "calculate_button");
  calculate_button->setToolTip(tr("Calculate results"));
  // The button was created as a child of input_panel and moves into the new unnamed container
  // here.
  input_layout->addWidget(rightAligned(new QWidget(input_panel), calculate_button));

  auto* plot_panel = named(new QWidget(input_files_tab_splitter), "plot_panel");
  auto* plot_layout = new QVBoxLayout(plot_panel);
  plot_layout->setContentsMargins(0, 0, 0, 0);
  input_plot_container = named(new QWidget(plot_panel), "input_plot_container");
  input_plot_container_layout = new QVBoxLayout(input_plot_container);
  input_plot_container_layout->setContentsMargins(0, 0, 0, 0);
  // Both plot containers have stretch 1 and the button row below has 0. With 600 pixels to share,
  // each plot gets about 300; if one container is hidden, the other takes the whole height.
  plot_layout->addWidget(input_plot_container, 1);
  tdr_plot_container = named(new QWidget(plot_panel), "tdr_plot_container");
  tdr_plot_container_layout = new QVBoxLayout(tdr_plot_container);
  tdr_plot_container_layout->setContentsMargins(0, 0, 0, 0);
  plot_layout->addWidget(tdr_plot_container, 1);
  calculate_tdr_container = named(new QWidget(plot_panel), "calculate_tdr_container");
  calculate_tdr_button =
      named(new QPushButton(tr("Calculate TDR"), calculate_tdr_container), "calculate_tdr_button");
  calculate_tdr_button->setToolTip(tr("Calculate data for TDR plot"));
  rightAligned(calculate_tdr_container, calculate_tdr_button);
  plot_layout->addWidget(calculate_tdr_container);

  // ---- Results tab ------------------------------------------------------------------------
  result_tab = named(new QWidget(), "result_tab");
  main_tabwidget->addTab(result_tab, tr("Results"));
  auto* result_layout = new QVBoxLayout(result_tab);
  result_tab_splitter = named(new QSplitter(Qt::Horizontal, result_tab), "result_tab_splitter");
  result_layout->addWidget(result_tab_splitter);
  auto* controls = named(new QWidget(result_tab_splitter), "result_controls");
  auto* controls_layout = new QVBoxLayout(controls);
  auto* result_rows = new QFormLayout();
  controls_layout->addLayout(result_rows);
  result_type_combo = named(new QComboBox(controls), "result_type_combo");
  result_rows->addRow(named(new QLabel(tr("Result type:"), controls), "label_2"),
                      result_type_combo);
  result_input_type_combo = named(new QComboBox(controls), "result_input_type_combo");
  result_rows->addRow(named(new QLabel(tr("Input:"), controls), "label_3"),
                      result_input_type_combo);
  groupBox_2 = named(new QGroupBox(tr("Report"), controls), "groupBox_2");
  auto* report_layout = new QVBoxLayout(groupBox_2);
  report_tableview = named(new QTableView(groupBox_2), "report_tableview");
  report_tableview->setMinimumWidth(300);
  report_tableview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  report_tableview->setSelectionMode(QAbstractItemView::NoSelection);
  report_tableview->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  report_tableview->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The last column fills whatever width the others leave, also after the splitter is moved.
  report_tableview->horizontalHeader()->setStretchLastSection(true);
  report_layout->addWidget(report_tableview);
  report_verdict_label = named(new QLabel(groupBox_2), "report_verdict_label");
  report_verdict_label->setWordWrap(true);
  report_verdict_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // An explicit hide() holds when the page is shown, and setting a text does not undo it. Whoever
  // fills the label also has to show it.
  report_verdict_label->hide();
  report_layout->addWidget(report_verdict_label);
  export_report_table_button = named(new QPushButton(tr("Export Report Table..."), groupBox_2),
                                     "export_report_table_button");
  export_full_report_button =
      named(new QPushButton(tr("Export Full Report..."), groupBox_2), "export_full_report_button");
  report_layout->addWidget(export_report_table_button);
  report_layout->addWidget(export_full_report_button);
  controls_layout->addWidget(groupBox_2, 1);
  result_plot_container = named(new QWidget(result_tab_splitter), "result_plot_container");
  result_plot_container_layout = new QVBoxLayout(result_plot_container);
  result_plot_container_layout->setContentsMargins(0, 0, 0, 0);

  // Each call puts its second widget right after its first, so the pairs form one chain and their
  // order matters. To insert X between A and B, replace the pair A, B with A, X and X, B. The
  // calls stand at the end because both widgets of a pair must exist and belong to the same
  // window.
  QWidget::setTabOrder(main_tabwidget, compliance_type_combo);
  QWidget::setTabOrder(compliance_type_combo, vna_4ports_radio);
  QWidget::setTabOrder(vna_4ports_radio, vna_12ports_radio);
  QWidget::setTabOrder(vna_12ports_radio, input_s12p_lineedit);
  QWidget::setTabOrder(input_s12p_lineedit, input_s12p_browse_button);
  QWidget::setTabOrder(input_s12p_browse_button, load_all_files_button);
  QWidget::setTabOrder(load_all_files_button, port_order_all_combo);
  QWidget::setTabOrder(port_order_all_combo, port_order_all_set_button);
  QWidget::setTabOrder(port_order_all_set_button, file_set_scrollarea);
  QWidget::setTabOrder(file_set_scrollarea, calculate_button);
  QWidget::setTabOrder(calculate_button, calculate_tdr_button);
  // The chain crosses from the input tab to the results tab here. Widgets on the tab not in front
  // are invisible, and the Tab key skips them.
  QWidget::setTabOrder(calculate_tdr_button, result_type_combo);
  QWidget::setTabOrder(result_type_combo, result_input_type_combo);
  QWidget::setTabOrder(result_input_type_combo, report_tableview);
  QWidget::setTabOrder(report_tableview, export_report_table_button);
  QWidget::setTabOrder(export_report_table_button, export_full_report_button);
}
