#pragma once
// The form of the USB cable tool page ("UsbCableWidget"): the input tab with the compliance and
// VNA types, the 12-port input, the folder load, the port order for all rows, the file rows,
// the element picker and the input and TDR plots; the results tab with the result choices, the
// report table and its exports and the result plot. Built in code with the object names the
// tool and its tests look up.

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

class Ui_UsbCableWidget {
 public:
  QTabWidget* main_tabwidget;
  QWidget* input_files_tab;
  QWidget* result_tab;
  QSplitter* input_files_tab_splitter;
  QComboBox* compliance_type_combo;
  QRadioButton* vna_4ports_radio;
  QRadioButton* vna_12ports_radio;
  QButtonGroup* vna_ports_buttongroup;
  QLabel* input_s12p_label;
  QWidget* input_s12p_container;
  QLineEdit* input_s12p_lineedit;
  QPushButton* input_s12p_browse_button;
  QLabel* port_order_s12p_label;
  QComboBox* port_order_s12p_combo;
  QWidget* load_fileset_container;
  QPushButton* load_all_files_button;
  QLabel* port_order_all_label;
  QWidget* port_order_all_container;
  QComboBox* port_order_all_combo;
  QPushButton* port_order_all_set_button;
  QScrollArea* file_set_scrollarea;
  QWidget* input_files_container;
  QGridLayout* input_files_container_layout;
  QGroupBox* groupBox;
  QWidget* input_plot_components_container;
  QVBoxLayout* input_plot_components_container_layout;
  QPushButton* calculate_button;
  QWidget* input_plot_container;
  QVBoxLayout* input_plot_container_layout;
  QWidget* tdr_plot_container;
  QVBoxLayout* tdr_plot_container_layout;
  QWidget* calculate_tdr_container;
  QPushButton* calculate_tdr_button;
  QSplitter* result_tab_splitter;
  QComboBox* result_type_combo;
  QComboBox* result_input_type_combo;
  QGroupBox* groupBox_2;
  QTableView* report_tableview;
  // The cable's verdict over the table: what fails and what could not be rated.
  QLabel* report_verdict_label;
  QPushButton* export_report_table_button;
  QPushButton* export_full_report_button;
  QWidget* result_plot_container;
  QVBoxLayout* result_plot_container_layout;

  void setupUi(QWidget* form);
};

namespace Ui {
using UsbCableWidget = Ui_UsbCableWidget;
}
