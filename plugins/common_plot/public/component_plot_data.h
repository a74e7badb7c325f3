#pragma once
// ComponentPlotData: one plotted file as the plot tools see it and hand it to one another.
// Either it is bound to a port network, whose matrix elements become plottable components, or
// it holds free curves (custom components) read from a plot-information or CSV file.
//
// Plot component types (how a component index addresses the network):
//   0 real/imaginary   2 n^2 components, element k / 2, even k real part, odd k imaginary part
//   1 magnitude/phase  2 n^2 components, element k / 2, even k dB magnitude, odd k phase
//   2 PDN impedance    1 component, the shunt-through impedance from S21
//   3 Smith chart      n^2 components, element k
// Element e is row e / n, column e % n of the active matrix (zero-based). Value types are the
// quantity codes of Core::getMatrixComponentValues: 1 dB magnitude, 2 phase in degrees,
// 4 real part, 8 imaginary part; 2 and 8 go on the right axis.
//
// The active network is the mixed-mode copy while differential mode is on, else the source
// network; the PDN values and the parameter type seen by the axis titles always come from the
// source network. The Smith chart shows reflections: its components are those of the active
// network's S form at the network's own reference (a Z, Y, T or ABCD matrix is converted once,
// an S matrix read as it is). Every query works on the one element it is asked for. A component
// index outside the network's components gives empty names and empty vectors.

#include "core/port_network/port_network.h"

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <memory>

enum PlotComponentType : int {
  PlotComponentRealImag = 0,
  PlotComponentMagnPhase = 1,
  PlotComponentPdn = 2,
  PlotComponentSmith = 3,
};

// One free curve. The defaults are what a lookup past the end of the list gives.
struct CustomComponent {
  QString name;
  bool prefix_with_data_name = true;  // full name: data name, a blank, `name`
  QVector<double> x_values;
  int frequency_unit = 3;      // FrequencyUnit of x_values (gigahertz)
  bool x_is_frequency = true;  // x_values are frequencies, converted to the asked unit
  QVector<double> y_values;
  bool suppress_value_axis_titles = false;
  int value_type = 4;  // imported curves: 4, or 8 when they lay on the right axis
};

class ComponentPlotData {
 public:
  ComponentPlotData() = default;

  // Binds the data to the network and ends differential mode. A network without a name is
  // given the file name of its matrix file (in the shared network object).
  void setSourcePortNetwork(const PortNetworkPtr& network);
  PortNetworkPtr getSourcePortNetwork() const { return source_port_network_; }
  // The mixed-mode copy while differential mode is on, else null.
  PortNetworkPtr getPlotPortNetwork() const { return plot_port_network_; }

  const QString& getName() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  const QString& getDisplayPath() const { return display_path_; }
  void setDisplayPath(const QString& path) { display_path_ = path; }
  bool isPortNetworkData() const { return port_network_data_; }
  void setPortNetworkData(bool port_network_data) { port_network_data_ = port_network_data; }
  const QList<CustomComponent>& getCustomComponents() const { return custom_components_; }
  QList<CustomComponent>& customComponents() { return custom_components_; }
  void setCustomComponents(const QList<CustomComponent>& components) {
    custom_components_ = components;
  }

  // Plots a mixed-mode copy of the source network in the given port order (0 odd/even,
  // 1 sequential); a 2-port copy stays single-ended. False without a source network, for an
  // odd port count and when the conversion fails.
  bool setDiffMode(int port_order);
  void clearDiffMode() {
    plot_port_network_.reset();
    smith_form_.reset();
  }

  int getNumComponents(int plot_type) const;
  // "S21", "SDD21", "S21 (PDN)"; custom data: the curve's name.
  QString getElementName(int index, int plot_type) const;
  // "Magn(S21)", "Imag(SDD12)" for types 0 and 1, the element name for types 2 and 3.
  QString getComponentName(int index, int plot_type) const;
  // The curve title: "line.s4p_Phase(S21)", or for custom data "<data name> <curve name>".
  QString getFullComponentName(int index, int plot_type) const;
  int getComponentValueType(int index, bool real_imaginary) const;
  bool hasFrequencyXValues(int index) const;
  bool suppressesValueAxisTitles(int index) const;

  // The log-scale arguments take effect only when they equal 1.
  QVector<double> getComponentXValues(int index, int frequency_unit, int x_log_scale) const;
  QVector<double> getComponentYValues(int index, int plot_type, int value_type,
                                      int y_log_scale) const;
  // The (x, y) pairs of the two, leaving out the points without a finite value (the PDN
  // impedance of an open where S21 is 1, a NaN read from a file): one such point would stretch
  // the plot's axes to infinity and blank every curve.
  QVector<QPointF> getComponentPoints(int frequency_unit, int index, int plot_type, int value_type,
                                      int x_log_scale, int y_log_scale) const;

 private:
  const Core::PortNetwork* activeNetwork() const;
  // The element the component addresses in the active network, or -1 when it addresses none.
  int elementIndex(int index, int plot_type) const;
  CustomComponent customComponent(int index) const;
  QVector<double> pdnValues(int index) const;
  // The matrix whose elements the Smith chart shows (see above); null when the active
  // network has no S form.
  const PelzoParameterMatrix* smithMatrix() const;

  QString name_;
  QString display_path_;
  PortNetworkPtr source_port_network_;
  PortNetworkPtr plot_port_network_;
  bool port_network_data_ = false;
  QList<CustomComponent> custom_components_;
  // The S form of an active network of another type, made on the first Smith query; holds
  // an empty matrix when the conversion failed.
  mutable std::shared_ptr<const PelzoParameterMatrix> smith_form_;
};

using ComponentPlotDataPtr = QSharedPointer<ComponentPlotData>;
Q_DECLARE_METATYPE(ComponentPlotDataPtr)
