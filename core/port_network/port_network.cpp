/*
 * Keeps a matrix and the results computed from it in step. Both setMatrix() overloads compare with
 * the stored matrix first and hand a real change to adoptMatrix(), which marks the network
 * modified and drops the fit, causality and passivity results. The setters for results also ignore
 * equal input, so the changed flags rise only on a real difference, and they derive the check
 * states from the records. Causality records are indexed through port_count_, which can differ
 * from the matrix's own port count.
 */
#include "core/port_network/port_network.h"

#include "libraries/sparameters/complex_representation.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <climits>

namespace Core {

namespace {

const char kSourceFile[] = "core/port_network";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::PortNetwork", text);
}

bool hasTouchstoneExtension(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("\\.s[0-9]+p$"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern.match(name).hasMatch();
}

// The part of a file name after its last directory separator and before its
// last dot; stored names may carry either separator.
QString completeBaseName(const QString& name) {
  // Without a separator both searches give -1, so mid(0) keeps the whole name. "a\b.c.s4p" becomes
  // "b.c".
  const int separator =
      std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
  QString file = name.mid(separator + 1);
  const int dot = file.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0)
    file.truncate(dot);
  return file;
}

// Matrix equality ignores the time axis and the reference response, but a
// time-parameter matrix that differs only there is a different matrix.
bool sameMatrix(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  return a == b && a.getTimePoints() == b.getTimePoints() && a.getTimeStep() == b.getTimeStep() &&
         a.getReferenceResponse() == b.getReferenceResponse();
}

}  // namespace

PortNetwork::PortNetwork() = default;
PortNetwork::~PortNetwork() = default;

QString PortNetwork::getEncodableTypeName() const {
  return QString();
}

// The copy carries the results, states and flags along with the matrix.
PortNetworkPtr PortNetwork::clone() const {
  return PortNetworkPtr(new PortNetwork(*this));
}

QString PortNetwork::getName(int format) const {
  switch (format) {
    case NameAsStored:
      return name_;
    case NameWithoutExt:
      // Only a Touchstone ending is cut: "v1.2" stays whole, while "dir/v1.2.s4p" gives "v1.2".
      return hasTouchstoneExtension(name_) ? completeBaseName(name_) : name_;
    case NameWithExt:
      // An existing ending is kept even if its number differs from port_count_; "filter" with 4
      // ports becomes "filter.s4p".
      return hasTouchstoneExtension(name_) ? name_ : name_ + getName(NameExtOnly);
    case NameExtOnly:
      return port_count_ < 1 ? QString() : QStringLiteral(".s%1p").arg(port_count_);
    default:
      ::softAssert("0", false, "Core::PortNetwork::getName", kSourceFile, __LINE__);
      return QString();
  }
}

QString PortNetwork::getDescription() const {
  return tr("%1-port block, %2-parameters, frequency points: %3.")
      .arg(matrix_.getNumPorts())
      .arg(getParameterTypeName(matrix_.getParameterType()))
      .arg(matrix_.getNumFreqs());
}

int PortNetwork::parsePortOrderName(const QString& name, int fallback) {
  if (name == QLatin1String("oddEven"))
    return PortOrderOddEven;
  if (name == QLatin1String("sequential"))
    return PortOrderSequential;
  return fallback;
}

QString PortNetwork::getPortOrderName(int order) {
  switch (order) {
    case PortOrderOddEven:
      return QStringLiteral("oddEven");
    case PortOrderSequential:
      return QStringLiteral("sequential");
    default:
      return QString();
  }
}

void PortNetwork::setMatrix(const PelzoParameterMatrix& matrix, bool take_port_count) {
  if (sameMatrix(matrix, matrix_))
    return;
  // The copy is made only after the comparison, so setting an equal matrix costs none.
  adoptMatrix(PelzoParameterMatrix(matrix), take_port_count);
}

void PortNetwork::setMatrix(PelzoParameterMatrix&& matrix, bool take_port_count) {
  if (sameMatrix(matrix, matrix_))
    return;
  adoptMatrix(std::move(matrix), take_port_count);
}

// Results, flags and port_count_ stay until a matrix is set again. That call compares with the
// empty matrix left here, so handing back even an unchanged, non-empty matrix drops the results.
PelzoParameterMatrix PortNetwork::takeMatrix() {
  PelzoParameterMatrix taken = std::move(matrix_);
  matrix_ = PelzoParameterMatrix();
  return taken;
}

void PortNetwork::adoptMatrix(PelzoParameterMatrix&& matrix, bool take_port_count) {
  // A matrix converted where it is stays; moving it onto itself would empty it.
  if (&matrix != &matrix_)
    matrix_ = std::move(matrix);
  modified_ = true;
  if (!fitting_parameters_.isEmpty()) {
    fitting_parameters_ = ParameterMatrixFittingParameters();
    fitting_parameters_changed_ = true;
  }
  // Must precede the clearing of the causality records, because updateCausalityState() measures
  // their number against port_count_.
  if (take_port_count)
    port_count_ = matrix_.getNumPorts();
  setCausalityInfos(QVector<CausalityInfo>());
  setPassivityInfo(PassivityInfo());
}

// Passing false keeps port_count_, so a cleared 4-port network still yields the extension ".s4p".
void PortNetwork::clearMatrix() {
  setMatrix(PelzoParameterMatrix(), false);
}

void PortNetwork::setPassivityInfo(const PassivityInfo& info) {
  if (info == passivity_info_)
    return;
  passivity_info_ = info;
  check_results_changed_ = true;
  // Without sigma values there is no check result, and passive_ is not consulted.
  if (passivity_info_.sigma_max_.isEmpty())
    passivity_state_ = CheckUnknown;
  else
    passivity_state_ = passivity_info_.passive_ ? CheckPassed : CheckFailed;
}

void PortNetwork::setCausalityInfos(const QVector<CausalityInfo>& infos) {
  // The sharing test spares an element-by-element comparison when both vectors use the same data.
  if (infos.isSharedWith(causality_infos_) || infos == causality_infos_)
    return;
  causality_infos_ = infos;
  check_results_changed_ = true;
  updateCausalityState();
}

void PortNetwork::setCausalityInfo(int row, int col, const CausalityInfo& info) {
  if (!::softAssert("row >= 0 && col >= 0", row >= 0 && col >= 0,
                    "Core::PortNetwork::setCausalityInfo", kSourceFile, __LINE__))
    return;
  // 64-bit, so that a port count far beyond the matrix cannot wrap the index.
  const qint64 wide_index = qint64(row) * port_count_ + col;
  if (!::softAssert("index < INT_MAX", wide_index < INT_MAX, "Core::PortNetwork::setCausalityInfo",
                    kSourceFile, __LINE__))
    return;
  const int index = static_cast<int>(wide_index);
  // Elements may arrive in any order: with 4 ports, (2, 1) has index 9 and grows the vector to 10
  // entries. The state remains unknown until all 16 exist.
  if (causality_infos_.size() < index + 1)
    causality_infos_.resize(index + 1);
  if (causality_infos_[index] == info)
    return;
  causality_infos_[index] = info;
  check_results_changed_ = true;
  updateCausalityState();
}

void PortNetwork::setFittingParameters(const ParameterMatrixFittingParameters& parameters) {
  if (parameters == fitting_parameters_)
    return;
  fitting_parameters_ = parameters;
  fitting_parameters_changed_ = true;
}

void PortNetwork::updateCausalityState() {
  const int n = port_count_;
  if (causality_infos_.size() != n * n) {
    causality_state_ = CheckUnknown;
    return;
  }
  // No ports means no element that could fail, so the check counts as passed.
  if (n == 0) {
    causality_state_ = CheckPassed;
    return;
  }
  bool all_causal = true;
  for (const CausalityInfo& info : causality_infos_) {
    // A record without frequencies stands for an unchecked element. One of them makes the whole
    // state unknown, even after another element has failed.
    if (info.freq_.isEmpty()) {
      causality_state_ = CheckUnknown;
      return;
    }
    all_causal = all_causal && info.causal_;
  }
  causality_state_ = all_causal ? CheckPassed : CheckFailed;
}

}  // namespace Core
