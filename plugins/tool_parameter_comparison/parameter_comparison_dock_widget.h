#pragma once
// The input panel of the SNP Comparison tool: two networks, the single-ended or differential
// view of both, the two error kinds and the element picker, and the report button. Consumers
// get fresh copies of the inputs; the stored networks are handed to nobody.

#include "core/port_network/port_network.h"
#include "plugin_tools/port_network_checker.h"

#include <QString>
#include <QWidget>

#include <memory>

class PortNetworkMatrixWidget;

namespace Ui {
class ParameterComparisonDockWidget;
}

class ParameterComparisonDockWidget : public QWidget {
  Q_OBJECT
 public:
  explicit ParameterComparisonDockWidget(const QString& settings_prefix);
  ~ParameterComparisonDockWidget() override;

  // Copies of the inputs, in mixed-mode form while "Differential" is checked; null when the
  // input is empty or its copy could not be made (the reason goes to the output pane).
  PortNetworkPtr getInputPn1() const;
  PortNetworkPtr getInputPn2() const;
  // Checks the network against the other input's port count and stores it in input 1 or 2.
  void setInputPn(int which, const PortNetworkPtr& pn);
  // Accepts only the other input's port count while the other input is loaded.
  PortNetworkChecker createPortNetworkChecker(int which) const;

  void saveUiState(QString prefix);
  void restoreUiState(QString prefix);

  QString settingsPrefix() const { return settings_prefix_; }
  PortNetworkMatrixWidget* matrixWidget() const { return matrix_widget_.get(); }
  Ui::ParameterComparisonDockWidget* ui() const { return ui_.get(); }

 signals:
  void inputChanged();

 public slots:
  void onBlockBrowseButtonClicked();
  void onSaveReportButtonClicked();
  void onInputTypeChanged();
  void updateWidgetStates();

 private:
  PortNetworkPtr preparedCopy(const PortNetworkPtr& input) const;
  // Rebuilds the picker from a fresh copy of input 1 and checks S21.
  void reloadPicker();

  std::unique_ptr<Ui::ParameterComparisonDockWidget> ui_;
  QString settings_prefix_;
  std::unique_ptr<PortNetworkMatrixWidget> matrix_widget_;
  PortNetworkPtr input1_;
  PortNetworkPtr input2_;
};
