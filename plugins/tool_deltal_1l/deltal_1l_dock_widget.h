#pragma once
// The input panel of the Delta-L+ (1L) tool: the test platform, the trace
// length and unit, the differential mode with its port order, and the DUTs,
// each a named list of measured 2-port or 4-port networks. It keeps a
// mixed-mode copy of every measurement while the differential mode is on and
// tells the tool when the input changed, when another DUT was selected and
// when the calculation was asked for.

#include "plugin_tools/port_network_checker.h"
#include "plugins/common_deltal/delta_l_1l_dut_records.h"

#include <QList>
#include <QMetaType>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class DeltaL1LDockWidget;
}

// A test platform: how many layer DUTs it creates.
struct DeltaL1LPlatform {
  QString display_name;
  int num_layers = 0;
  QString layer_base_name;
};
Q_DECLARE_METATYPE(DeltaL1LPlatform)

// "None" (no layer) and "Platform Template 1" (three), built once.
const QList<DeltaL1LPlatform>& deltaL1LPlatformTable();

class DeltaL1LDockWidget : public QWidget {
  Q_OBJECT
 public:
  explicit DeltaL1LDockWidget(const QString& settings_prefix);
  ~DeltaL1LDockWidget() override;

  QString getSelectedDutName() const;
  QStringList getDutNames() const;
  QVector<PortNetworkPtr> getDutNetworks(const QString& dut_name) const;
  DeltaL1LDutMap getDutMap() const;
  double traceLength() const;
  int traceLengthUnit() const;
  // With Diff. mode on, the message of every measurement whose through paths
  // the chosen port order misses; empty when all carry their signal.
  QStringList portOrderProblems() const;
  // Networks of 2 or 4 ports whose names are not yet in the measurement list.
  PortNetworkChecker createMeasurementChecker() const;
  // Appends the networks to the selected DUT as the add button does after its dialog.
  void addMeasurements(const QList<PortNetworkPtr>& networks);

  // Under prefix (the dock's own when empty) + "/diff_mode_checkbox" and the like.
  void saveState(const QString& prefix) const;
  void restoreState(const QString& prefix);

  Ui::DeltaL1LDockWidget* form() const { return ui_.get(); }
  QStandardItemModel* dutModel() { return &dut_model_; }
  QStandardItemModel* measurementModel() { return &measurement_model_; }

 signals:
  void dutSelectionChanged(QString dut_name);
  void inputChanged();
  void calculationRequested();

 public slots:
  void onPlatformChanged();
  void onDiffModeCheckboxToggled();
  void onDiffModePortOrderComboChanged();
  void onDutTreeSelectionChanged();
  void onDutTableEditorCommit();
  void onMeasurementsTreeSelectionChanged();
  void onDutAddButtonClicked();
  void onDutRemoveButtonClicked();
  void onDutRemoveAllButtonClicked();
  void onMeasurementAddButtonClicked();
  void onMeasurementRemoveButtonClicked();
  void onMeasurementRemoveAllButtonClicked();

 private:
  void applyDiffMode(DeltaL1LDutBlock& block, const QString& dut) const;
  void applyDiffModeToAll();
  void updateDutTree();
  void updateMeasurementsTree();
  QString prefixOr(const QString& prefix) const;

  std::unique_ptr<Ui::DeltaL1LDockWidget> ui_;
  QString prefix_;
  QMap<QString, QVector<DeltaL1LDutBlock>> dut_map_;
  QStandardItemModel dut_model_;
  QStandardItemModel measurement_model_;
};
