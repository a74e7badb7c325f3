#pragma once
// Core::PortNetwork: a parameter matrix with its identity (name, source
// file), what was done to it (modified flag, file type), the check and fit
// results that belong to exactly this matrix, and the port order in which its
// ports pair up into through paths.
//
// Every change of the matrix goes through setMatrix(), which drops the results
// of the old matrix, so a stored result always describes the stored matrix.
// A network has no lock: one thread uses it at a time; tools and scripts that
// need a changed version work on a clone().

#include "core/records/causality_info.h"
#include "core/records/data_stream_encodable.h"
#include "core/records/fitting_records.h"
#include "core/records/passivity_info.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <QByteArray>
#include <QMetaType>
#include <QSharedPointer>
#include <QString>

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace Core {

class PortNetwork;
using PortNetworkPtr = QSharedPointer<PortNetwork>;

class PortNetwork : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;

  enum MatrixFileType { MatrixFileNone = 0, MatrixFileTouchstone = 1 };
  enum CheckState { CheckUnknown = 0, CheckPassed = 1, CheckFailed = 2 };
  // OddEven: port 2k-1 leads to port 2k. Sequential: port k leads to N+k.
  enum PortOrderType { PortOrderOddEven = 0, PortOrderSequential = 1 };
  enum NameFormat { NameAsStored = 0, NameWithoutExt = 1, NameWithExt = 2, NameExtOnly = 3 };
  enum TouchstoneExportMode {
    ExportAsStored = 0,
    ExportForceSingleEnded = 1,
    ExportForceMixedMode = 2
  };

  PortNetwork();
  ~PortNetwork() override;

  SafeDataStream& encode(SafeDataStream& stream) const override;
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override;
  // The name written in the encodable pointer form; empty for a port network.
  virtual QString getEncodableTypeName() const;

  PortNetworkPtr clone() const;

  // Identity.
  int getNumPorts() const { return port_count_; }
  QString getName(int format = NameAsStored) const;
  void setName(const QString& name) { name_ = name; }
  const QString& getMatrixFile() const { return matrix_file_; }
  void setMatrixFile(const QString& file) { matrix_file_ = file; }
  int getMatrixFileType() const { return matrix_file_type_; }
  bool isModified() const { return modified_; }
  QString getDescription() const;

  int getPortOrder() const { return port_order_; }
  void setPortOrder(int order) { port_order_ = order; }
  // "oddEven" gives 0 and "sequential" 1 (exact, case-sensitive), else fallback.
  static int parsePortOrderName(const QString& name, int fallback);
  // The storable name of a port order ("oddEven", "sequential"; else empty).
  static QString getPortOrderName(int order);

  // Matrix.
  const PelzoParameterMatrix& getMatrix() const { return matrix_; }
  void setMatrix(const PelzoParameterMatrix& matrix, bool take_port_count);
  void setMatrix(PelzoParameterMatrix&& matrix, bool take_port_count);
  // Moves the matrix out without a copy and leaves an empty one, for work in place on a large
  // matrix; the caller gives it back (changed or not) with setMatrix().
  PelzoParameterMatrix takeMatrix();
  void clearMatrix();

  // Check and fit results.
  int getPassivityState() const { return passivity_state_; }
  int getCausalityState() const { return causality_state_; }
  const PassivityInfo& getPassivityInfo() const { return passivity_info_; }
  const QVector<CausalityInfo>& getCausalityInfos() const { return causality_infos_; }
  bool checkResultsChanged() const { return check_results_changed_; }
  const ParameterMatrixFittingParameters& getFittingParameters() const {
    return fitting_parameters_;
  }
  bool fittingParametersChanged() const { return fitting_parameters_changed_; }

  void setPassivityInfo(const PassivityInfo& info);
  void setCausalityInfo(int row, int col, const CausalityInfo& info);
  void setCausalityInfos(const QVector<CausalityInfo>& infos);
  void setFittingParameters(const ParameterMatrixFittingParameters& parameters);

  // Conversions; they throw (EWrapperMessageError nested around the cause, or
  // ERuntimeError for a refused port count) and keep the state of the last
  // completed setMatrix().
  void convertMatrixToSingleEnded();
  void convertPortOrderToSequential();
  void convertMatrixToDifferentialWithDefaultMapping(bool quiet);
  // Elements (row, col) of the matrix that setPortOrder(port_order) followed by the quiet
  // conversion to differential would give, as real/imaginary values per point (values[e] for
  // elements[e]), read straight from the stored matrix: a check of a few mixed-mode components
  // needs no converted clone. The values are the conversion's to the last bit. False, leaving
  // `values` untouched, where the conversion would leave the matrix single-ended or take its
  // step-by-step path (the caller then converts a clone).
  bool getDefaultDifferentialElements(int port_order,
                                      const std::vector<std::pair<size_t, size_t>>& elements,
                                      std::vector<std::vector<std::complex<double>>>& values) const;

  // Quality figures of the matrix (fractions, 1.0 = fully passive,
  // reciprocal or causal). The causality figures rate the through paths of
  // the port order and need at least one port and two points (ELogicError).
  double calculatePassivityPercent() const;
  double calculateReciprocityPercent() const;
  double calculateCausality() const;
  double calculateCausalityPulse(double riseTime, double bitRate) const;
  // Why the causality figures are not numbers, as the end of a sentence ("its through paths
  // S31 and S42 carry nothing ..."): no through path, or one that holds values that are not
  // numbers or is zero at every point (a crosstalk file). Empty when none of these holds.
  QString causalityUnratedReason() const;

  // Causality records of element (row, col), or of all elements when both
  // are -1, stored in the network; method is a CausalityMethod::Type.
  // Exceptions of the check pass through and store nothing.
  QVector<CausalityInfo> checkCausality(int row, int col, int method);
  // Replaces the matrix by the causal reconstruction of a complete check and
  // clears the records; false (with a warning) without a complete check.
  bool enforceCausality();

  // Touchstone files. Each returns an empty text on success, else a message;
  // nothing is thrown and a failure leaves the network unchanged.
  QString loadMatrixFromTouchstone(const QString& file);
  QString saveMatrixToTouchstone(const QString& file, bool adopt_file, int mode);
  QString exportMatrixToTouchstoneString(QByteArray& out, int mode) const;

 private:
  void updateCausalityState();
  // The part of setMatrix() after the comparison with the stored matrix.
  void adoptMatrix(PelzoParameterMatrix&& matrix, bool take_port_count);

  PelzoParameterMatrix matrix_;
  qint32 port_count_ = 0;
  QString name_;
  QString matrix_file_;
  qint32 matrix_file_type_ = MatrixFileNone;
  bool modified_ = false;
  qint32 passivity_state_ = CheckUnknown;
  qint32 causality_state_ = CheckUnknown;
  PassivityInfo passivity_info_;
  QVector<CausalityInfo> causality_infos_;  // element (row, col) at row * port_count_ + col
  bool check_results_changed_ = false;
  ParameterMatrixFittingParameters fitting_parameters_;
  bool fitting_parameters_changed_ = false;
  qint32 port_order_ = PortOrderSequential;
};

// The encodable pointer form of a network: a bool (present), then the type
// name as a text and the network's own form. A null pointer is the byte 0.
qint64 encodedSizeOfEncodablePointer(const PortNetworkPtr& network);
SafeDataStream& writeEncodablePortNetwork(SafeDataStream& stream, const PortNetworkPtr& network);
// Reads the pointer form. An absent pointer leaves `network` untouched. A type
// name without a factory leaves it null and marks the stream ReadCorruptData,
// since the payload that follows cannot be skipped.
SafeDataStream& readEncodablePortNetwork(SafeDataStream& stream, PortNetworkPtr& network);

// The stream form of a record whose only content is one network: its version, then the pointer
// form. Reading checks the stream and the version first and sets `network` only when the whole
// record was read, so a bad stream leaves the record as it was.
SafeDataStream& writeVersionedPortNetwork(SafeDataStream& stream, qint32 version,
                                          const PortNetworkPtr& network);
SafeDataStream& readVersionedPortNetwork(SafeDataStream& stream, const char* function,
                                         qint32 version, PortNetworkPtr& network);
qint64 encodedSizeOfVersionedPortNetwork(const PortNetworkPtr& network);

}  // namespace Core

using PortNetworkPtr = Core::PortNetworkPtr;
Q_DECLARE_METATYPE(Core::PortNetworkPtr)
