/*
 * Gives scripts a port network they can read, convert, check, fit, compare and save. The core
 * network sits behind the shared pointer data_, which clear() empties, so the methods that need it
 * assert it first. Their bodies run inside guardedCall or guardedVoidCall, which receive the
 * call's context, the method's name and, for many, a function that builds an error heading.
 * Methods that change the matrix mostly work on a copy and store it with setMatrix as the last
 * step. Optional trailing arguments are not in the signatures and are read from the script call
 * itself.
 */
#include "solver/public/script_port_network.h"

#include "core/matrix_operations/matrix_components.h"
#include "core/matrix_operations/parameter_matrix_ext.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/port_network/scattering_reference.h"
#include "core/utilities/passivity_enforce.h"
#include "libraries/sparameters/complex_representation.h"
#include "libraries/sparameters/passivity.h"
#include "libraries/sparameters/pelzo_parameter_conversions.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/units.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_check_results.h"

#include <QCoreApplication>
#include <QDir>
#include <QScriptContext>
#include <QScriptEngine>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using ScriptCall::guardedCall;
using ScriptCall::guardedVoidCall;

namespace {

// The first frequency point holding a value that is not finite; -1 when
// every value is finite.
qint64 firstNonFinitePoint(const PelzoParameterMatrix& matrix) {
  // A negative port count is taken as zero, which gives empty buffers. Each buffer holds the full
  // matrix of one point, so a 4-port network needs 16 real and 16 imaginary values; the same
  // buffers serve every point.
  const size_t ports = size_t(std::max(matrix.getNumPorts(), 0));
  std::vector<double> re(ports * ports), im(ports * ports);
  for (pelzo_uint64 point = 0; point < matrix.getNumFreqs(); ++point) {
    if (!pelzoParameterMatrixGetFrequencyValues(&matrix, point, re.data(), im.data()))
      return -1;
    // One bad part is enough: a value counts as finite only when its real and its imaginary part
    // both are.
    for (size_t i = 0; i < re.size(); ++i)
      if (!std::isfinite(re[i]) || !std::isfinite(im[i]))
        return qint64(point);
  }
  return -1;
}

// Serves the free functions here and their lambdas. Inside the member functions the plain name tr
// finds the one that comes with QObject instead.
QString tr(const char* text) {
  return QCoreApplication::translate("ScriptPortNetwork", text);
}

// The name a script calls a method by: "ScriptPortNetwork::getNumPorts" is "getNumPorts".
const char* scriptName(const char* qualified) {
  // Each "::" moves the result behind it, so the last one decides, and a name without any comes
  // back whole. The result points into the given text, which must therefore outlive it; the
  // callers here pass string literals.
  const char* name = qualified;
  for (const char* p = qualified; *p != '\0'; ++p)
    if (p[0] == ':' && p[1] == ':')
      name = p + 2;
  return name;
}

// The optional argument at `index` of the script call, when given.
bool hasOptionalArgument(QScriptContext* context, int index) {
  // An explicit undefined counts as left out, so a script can skip one optional argument and still
  // give the next, for instance the fifth and sixth of fitMatrix.
  return context != nullptr && context->argumentCount() > index &&
         !context->argument(index).isUndefined();
}

}  // namespace

QScriptValue ScriptPortNetwork::toScriptValue(QScriptEngine* engine,
                                              const PortNetworkPtr& network) {
  // The wrapper is created for the engine alone. With AutoOwnership an object without a parent is
  // deleted once the script no longer reaches it, so C++ code must not keep the bare pointer.
  return newScriptObjectValue(engine, new ScriptPortNetwork(network), QScriptEngine::AutoOwnership);
}

QString ScriptPortNetwork::wrapName() const {
  // The error headings call this, possibly just because data_ is null, so an emptied wrapper has
  // to give an empty name here rather than cause a second failure.
  return data_ ? data_->getName() : QString();
}

// --- properties --------------------------------------------------------------

QString ScriptPortNetwork::nameForMessage(const ScriptPortNetwork* pn) {
  // Empty for an emptied wrapper too: the function's own argument check says what is wrong.
  if (pn == nullptr || !pn->data_)
    return QString();
  return pn->data_->getName(Core::PortNetwork::NameAsStored);
}

// The plain accessors share this shape: nullptr stands where other methods pass an error heading,
// and the assertion stops a call made after clear() before the null pointer is used. The assertion
// belongs inside the lambda, where the guard covers it.
QString ScriptPortNetwork::getName() {
  return guardedCall<QString>(context(), "ScriptPortNetwork::getName", nullptr, [this] {
    PELZO_HARD_ASSERT(data_);
    return data_->getName(Core::PortNetwork::NameAsStored);
  });
}

void ScriptPortNetwork::setName(const QString& name) {
  guardedVoidCall(context(), "ScriptPortNetwork::setName", nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    data_->setName(name);
  });
}

QString ScriptPortNetwork::getNameWithoutExt() {
  return guardedCall<QString>(context(), "ScriptPortNetwork::getNameWithoutExt", nullptr, [this] {
    PELZO_HARD_ASSERT(data_);
    return data_->getName(Core::PortNetwork::NameWithoutExt);
  });
}

QString ScriptPortNetwork::getNameWithExt() {
  return guardedCall<QString>(context(), "ScriptPortNetwork::getNameWithExt", nullptr, [this] {
    PELZO_HARD_ASSERT(data_);
    return data_->getName(Core::PortNetwork::NameWithExt);
  });
}

QString ScriptPortNetwork::getNameExtOnly() {
  return guardedCall<QString>(context(), "ScriptPortNetwork::getNameExtOnly", nullptr, [this] {
    PELZO_HARD_ASSERT(data_);
    return data_->getName(Core::PortNetwork::NameExtOnly);
  });
}

QString ScriptPortNetwork::getMatrixFile() {
  return guardedCall<QString>(context(), "ScriptPortNetwork::getMatrixFile", nullptr, [this] {
    PELZO_HARD_ASSERT(data_);
    return data_->getMatrixFile();
  });
}

// --- identity and data access -----------------------------------------------

void ScriptPortNetwork::clear() {
  // Drops only this wrapper's reference. The network itself goes with its last shared pointer, so
  // one that is still held elsewhere, for example by a send in progress, lives on.
  data_.clear();
}

// Unlike the methods that assert data_, this one accepts an emptied wrapper and gives another
// emptied one.
ScriptPortNetwork* ScriptPortNetwork::clone() {
  // Handed to the engine by the pointer conversion, which owns it from then
  // on. Only running out of memory can fail here.
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptPortNetwork::clone", nullptr,
      [this] { return new ScriptPortNetwork(data_ ? data_->clone() : PortNetworkPtr()); }, nullptr);
}

void ScriptPortNetwork::loadMatrixFromTouchstone(QString file) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::loadMatrixFromTouchstone",
      [this] { return tr("Error loading matrix for \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // The core reports a failed load as a returned text, empty on success. Throwing that text
        // sends it through the guard like the other failures, next to the heading that names the
        // network.
        const QString error = data_->loadMatrixFromTouchstone(file);
        if (!error.isEmpty())
          PELZO_THROW_RUNTIME_ERROR(
              tr("Error loading file \"%1\": %2").arg(QDir::toNativeSeparators(file), error));
      });
}

int ScriptPortNetwork::getNumPorts() {
  return guardedCall<int>(context(), "ScriptPortNetwork::getNumPorts", nullptr, [this] {
    PELZO_HARD_ASSERT(data_);
    return data_->getNumPorts();
  });
}

QVector<double> ScriptPortNetwork::getMatrixFreqDataHz() {
  return guardedCall<QVector<double>>(
      context(), "ScriptPortNetwork::getMatrixFreqDataHz", nullptr, [this] {
        PELZO_HARD_ASSERT(data_);
        // The unit is asked for explicitly because the script receives bare numbers, one for each
        // frequency point, with nothing to tell hertz from gigahertz.
        const std::vector<double> hz = data_->getMatrix().getFreqValues(FrequencyHz);
        return QVector<double>(hz.begin(), hz.end());
      });
}

namespace {

// A QVariantMap reaches the script as an object with the keys as its properties. Its values can
// only be QVariants, so each vector is wrapped. An empty input gives an empty object, not null.
QVariantMap toVariantMap(const QMap<QString, QVector<double>>& values) {
  QVariantMap map;
  for (auto it = values.constBegin(); it != values.constEnd(); ++it)
    map.insert(it.key(), QVariant::fromValue(it.value()));
  return map;
}

}  // namespace

// Shared body of the five whole-matrix getters below. The function name is a parameter so that an
// error is reported under the getter the script called and not under this helper.
QVariantMap ScriptPortNetwork::componentMap(Quantity quantity, const char* function) {
  return guardedCall<QVariantMap>(context(), function, nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    const PelzoParameterMatrix& matrix = data_->getMatrix();
    switch (quantity) {
      case Quantity::Re:
        return toVariantMap(Core::getMatrixReDataMap(matrix));
      case Quantity::Im:
        return toVariantMap(Core::getMatrixImDataMap(matrix));
      case Quantity::Magn:
        return toVariantMap(Core::getMatrixMagnDataMap(matrix));
      case Quantity::Db:
        return toVariantMap(Core::getMatrixDbDataMap(matrix));
      // Angle leaves the switch for the return behind it, which gives the lambda a result on every
      // path. A new Quantity needs its own case, or it would be answered with angles.
      case Quantity::Angle:
        break;
    }
    return toVariantMap(Core::getMatrixAngleDataMap(matrix));
  });
}

QVariantMap ScriptPortNetwork::getMatrixReData() {
  return componentMap(Quantity::Re, "ScriptPortNetwork::getMatrixReData");
}
QVariantMap ScriptPortNetwork::getMatrixImData() {
  return componentMap(Quantity::Im, "ScriptPortNetwork::getMatrixImData");
}
QVariantMap ScriptPortNetwork::getMatrixMagnData() {
  return componentMap(Quantity::Magn, "ScriptPortNetwork::getMatrixMagnData");
}
QVariantMap ScriptPortNetwork::getMatrixDbData() {
  return componentMap(Quantity::Db, "ScriptPortNetwork::getMatrixDbData");
}
QVariantMap ScriptPortNetwork::getMatrixAngleData() {
  return componentMap(Quantity::Angle, "ScriptPortNetwork::getMatrixAngleData");
}

QVector<double> ScriptPortNetwork::componentData(int row, int col, Quantity quantity,
                                                 const char* function) {
  return guardedCall<QVector<double>>(context(), function, nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    const PelzoParameterMatrix& matrix = data_->getMatrix();
    const int n = matrix.getNumPorts();
    // Both indexes are tested against the port count before the core sees them. The numbers 1 and
    // 2 are argument positions counted from one, and scriptName strips the class so that a message
    // shows the name as the script wrote it.
    ScriptArguments::requireOwnData(data_, scriptName(function), true);
    ScriptArguments::requireIndex(row, n, scriptName(function), 1, tr("a row index"));
    ScriptArguments::requireIndex(col, n, scriptName(function), 2, tr("a column index"));
    // Starts as the angle and is replaced for the other quantities the getters below ask for. A
    // further quantity needs its own line here, or it would come out as angles.
    int kind = Core::ComponentAngle;
    if (quantity == Quantity::Re)
      kind = Core::ComponentRe;
    if (quantity == Quantity::Im)
      kind = Core::ComponentIm;
    if (quantity == Quantity::Db)
      kind = Core::ComponentDb;
    return Core::getMatrixComponentValues(matrix, row, col, kind);
  });
}

QVector<double> ScriptPortNetwork::getMatrixComponentReData(int row, int col) {
  return componentData(row, col, Quantity::Re, "ScriptPortNetwork::getMatrixComponentReData");
}
QVector<double> ScriptPortNetwork::getMatrixComponentImData(int row, int col) {
  return componentData(row, col, Quantity::Im, "ScriptPortNetwork::getMatrixComponentImData");
}
QVector<double> ScriptPortNetwork::getMatrixComponentDbData(int row, int col) {
  return componentData(row, col, Quantity::Db, "ScriptPortNetwork::getMatrixComponentDbData");
}
QVector<double> ScriptPortNetwork::getMatrixComponentPhaseData(int row, int col) {
  return componentData(row, col, Quantity::Angle, "ScriptPortNetwork::getMatrixComponentPhaseData");
}

// --- port order and conversions ----------------------------------------------

void ScriptPortNetwork::setPortOrderOddEven(bool odd_even) {
  guardedVoidCall(context(), "ScriptPortNetwork::setPortOrderOddEven", nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    data_->setPortOrder(odd_even ? Core::PortNetwork::PortOrderOddEven
                                 : Core::PortNetwork::PortOrderSequential);
  });
}

bool ScriptPortNetwork::getPortOrderOddEven() {
  return guardedCall<bool>(context(), "ScriptPortNetwork::getPortOrderOddEven", nullptr, [this] {
    PELZO_HARD_ASSERT(data_);
    // The script sees a yes or no, so an order other than odd-even reads as false.
    return data_->getPortOrder() == Core::PortNetwork::PortOrderOddEven;
  });
}

void ScriptPortNetwork::reorderPorts(QList<int> ports) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::reorderPorts",
      [this] { return tr("Error reordering ports for matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // The work is done on a copy and setMatrix comes last, so a refused list or a reorder that
        // throws leaves the stored matrix as it was. The conversions below rely on the same order
        // of steps.
        PelzoParameterMatrix copy = data_->getMatrix();
        // The list must name as many ports as the matrix has: a 4-port network takes four entries,
        // and three or five are refused before the core is called.
        if (ports.size() != copy.getNumPorts())
          PELZO_THROW_RUNTIME_ERROR(tr("Invalid ports given for reordering"));
        copy.reorderPorts(std::vector<pelzo_int32>(ports.begin(), ports.end()));
        data_->setMatrix(std::move(copy), true);
      });
}

void ScriptPortNetwork::reducePorts(QList<int> ports) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::reducePorts",
      [this] {
        return tr("Error reducing the number of ports for matrix \"%1\".").arg(wrapName());
      },
      [&] {
        PELZO_HARD_ASSERT(data_);
        const std::vector<pelzo_int32> new_order(ports.begin(), ports.end());
        if (new_order.empty())
          ScriptArguments::refuse("reducePorts", 1, tr("a list of port numbers"),
                                  tr("the list is empty."));
        PelzoParameterMatrix copy = data_->getMatrix();
        if (static_cast<int>(new_order.size()) != copy.getNumPorts())
          PELZO_THROW_RUNTIME_ERROR(tr("Reducing ports is not implemented."));
        copy.reorderPorts(new_order);
        data_->setMatrix(std::move(copy), true);
      });
}

void ScriptPortNetwork::convertParameterType(QString storable_parameter_type) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertParameterType",
      [this] { return tr("Error converting parameter type in matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // Only the storable letters: a longer text such as "ABCD" or a typo
        // would otherwise quietly give S-parameters.
        static const QString kLetters = QStringLiteral("SYZHGTA");
        // Both tests are needed. contains() looks for a substring, so "SY" and an empty text would
        // pass it; the length test stops them. It also respects case, so "s" is refused.
        if (storable_parameter_type.size() != 1 || !kLetters.contains(storable_parameter_type))
          PELZO_THROW_RUNTIME_ERROR(
              tr("Invalid parameter type \"%1\" given; expected one of S, Y, Z, H, G, T, A.")
                  .arg(storable_parameter_type));
        PelzoParameterMatrix copy = data_->getMatrix();
        // Input that already holds NaN or infinite values says nothing about whether the
        // conversion is defined. For such a matrix the test after the conversion is skipped, and
        // it is converted with its gaps.
        const bool was_finite = firstNonFinitePoint(copy) < 0;
        copy.convertParameterType(parseParameterTypeLetter(storable_parameter_type));
        // A matrix without the asked parameters (the Z matrix of a thru, whose
        // I - S is singular) converts to undefined values; they must not pass
        // for a result.
        const qint64 point = was_finite ? firstNonFinitePoint(copy) : -1;
        // Throwing before setMatrix keeps the network in its old type. For points at 0, 1e9 and
        // 2e9 Hz with only the first undefined, point is 0 and the message names 0 Hz. The type
        // name is read from the copy, which has already been converted and so carries the type
        // asked for.
        if (point >= 0) {
          const std::vector<double> freqs = copy.getFreqValues(FrequencyHz);
          PELZO_THROW_RUNTIME_ERROR(
              tr("The matrix has no %1-parameters: they are not defined at %2 Hz.")
                  .arg(getParameterTypeName(copy.getParameterType()))
                  .arg(size_t(point) < freqs.size() ? freqs[size_t(point)] : 0.0));
        }
        data_->setMatrix(std::move(copy), true);
      });
}

void ScriptPortNetwork::convertReferenceImpedance(double ref_impedance_ohm) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertReferenceImpedance",
      [this] {
        return tr("Error converting to new reference impedance in matrix \"%1\".").arg(wrapName());
      },
      [&] {
        PELZO_HARD_ASSERT(data_);
        PelzoParameterMatrix copy = data_->getMatrix();
        // A false result means the copy was not converted. The throw then skips setMatrix, and the
        // network keeps its values together with the reference impedance they belong to.
        if (!pelzoParameterMatrixChangeRefImpedance(&copy, ref_impedance_ohm))
          PELZO_THROW_RUNTIME_ERROR(tr("Converting reference impedance is not implemented."));
        data_->setMatrix(std::move(copy), true);
      });
}

void ScriptPortNetwork::convertPortDefinitionType(
    PelzoParameterMatrix::PortDefinitionMappings mappings) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertPortDefinitionType",
      [this] { return tr("Error converting to hybrid-mode in matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        PelzoParameterMatrix copy = data_->getMatrix();
        const size_t n = static_cast<size_t>(copy.getNumPorts());
        // An empty mapping asks for the way back to single-ended ports. A hybrid conversion needs
        // one entry for each element of an n by n mapping: 16 for a 4-port network, so a list of 4
        // or 15 is refused.
        if (mappings.empty()) {
          copy.convertPortDefinitionType(PortDefinitionSingleEnded, mappings);
        } else {
          if (mappings.size() != n * n)
            PELZO_THROW_RUNTIME_ERROR(
                tr("Invalid port mapping given for port definition conversion."));
          copy.convertPortDefinitionType(PortDefinitionHybrid, mappings);
        }
        data_->setMatrix(std::move(copy), true);
      });
}

void ScriptPortNetwork::convertToSingleEnded() {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertToSingleEnded",
      [this] { return tr("Error converting matrix to single-ended in \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // No copy is taken here: the core network converts its own matrix, so what remains after a
        // failure depends on the core method. The same goes for the differential conversion below.
        data_->convertMatrixToSingleEnded();
      });
}

void ScriptPortNetwork::convertToDifferentialWithDefaultMapping() {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertToDifferentialWithDefaultMapping",
      [this] { return tr("Error converting matrix to differential in \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        data_->convertMatrixToDifferentialWithDefaultMapping(true);
      });
}

// --- checks and fitting ------------------------------------------------------

namespace {

// x to the nearest integer, halves going upwards.
double nearest(double x) {
  return std::floor(x + 0.5);
}

// Percentages keep two decimals; dividing the whole hundredths by 100 gives
// the double nearest to that decimal (99.99, not 99.99000000000001).

void sendInfo(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

QString qualityTr(const char* text) {
  return QCoreApplication::translate("ScriptPortNetwork", text);
}

// A quality fraction as a script sees it: a percentage from 0 to 100 with
// `decimals` decimals. A figure that could not be computed (NaN: no points,
// NaN data, a network without through paths) is an error, never a number;
// `reason` (the end of a sentence) says why where it is known.
double ratedPercent(double fraction, int decimals, const QString& reason = QString()) {
  // Has to come before the clamp, which would turn an infinity into 0 or 100 and let NaN through
  // to the callers, where checkQuality casts the result to an integer.
  if (!std::isfinite(fraction))
    PELZO_THROW_RUNTIME_ERROR(reason.isEmpty()
                                  ? qualityTr("The network cannot be rated.")
                                  : qualityTr("The network cannot be rated: %1.").arg(reason));
  // The fraction is clamped to 0 to 1, scaled and then rounded. With two decimals 0.98768 becomes
  // 9876.8, rounds to 9877 and gives 98.77; with none it becomes 98.768 and gives 99. A decimals
  // value other than 2 means whole percents.
  const double scale = decimals == 2 ? 10000.0 : 100.0;
  const double percent = nearest(std::min(std::max(fraction, 0.0), 1.0) * scale);
  return decimals == 2 ? percent / 100.0 : percent;
}

// The causal share of `network` as ratedPercent gives it, saying why where it has no figure.
double ratedCausality(double non_causal, int decimals, const Core::PortNetwork& network) {
  // The core measures the non-causal share while the script is told the causal one: 0.02 turns
  // into 0.98 and reads as 98. The network is asked for a reason only when there is no figure, the
  // one case in which ratedPercent uses it.
  const double fraction = 1.0 - non_causal;
  return ratedPercent(fraction, decimals,
                      std::isfinite(fraction) ? QString() : network.causalityUnratedReason());
}

// Rise time and bit rate of a pulse check: positive, finite, and a rise
// time shorter than a second (1e300 s would only overflow the pulse).
void checkPulse(double rise_time, double bitrate) {
  // The comparisons are negated so that NaN, which compares false with everything, is refused too.
  // An infinite rise time fails the upper bound, but an infinite bit rate does pass the test
  // against zero, hence the separate isfinite.
  if (!(rise_time > 0.0) || !(rise_time < 1.0) || !(bitrate > 0.0) || !std::isfinite(bitrate))
    PELZO_THROW_RUNTIME_ERROR(qualityTr("Invalid rise time or bitrate of the pulse."));
}

}  // namespace

double ScriptPortNetwork::checkQualityCausality(bool check) {
  return guardedCall<double>(context(), "ScriptPortNetwork::checkQualityCausality", nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    // A check that is switched off returns 0, the same number a wholly non-causal network would
    // get, so the caller has to know what it asked for. The assertion still comes first: an
    // emptied wrapper fails either way. The other single checks follow the same rule.
    if (!check)
      return 0.0;
    ScriptArguments::requireOwnData(data_, "checkQualityCausality");
    sendInfo(tr("Start calculating of causality ..."));
    // The value is rounded once, here, so the percentage in the message and the one returned are
    // the same number.
    const double p = ratedCausality(data_->calculateCausality(), 2, *data_);
    sendInfo(tr("Causality calculation complete, matrix is %1% causal.").arg(p));
    return p;
  });
}

double ScriptPortNetwork::checkQualityCausalityPulse(bool check, double rise_time, double bitrate) {
  return guardedCall<double>(
      context(), "ScriptPortNetwork::checkQualityCausalityPulse", nullptr, [&] {
        PELZO_HARD_ASSERT(data_);
        if (!check)
          return 0.0;
        ScriptArguments::requireOwnData(data_, "checkQualityCausalityPulse");
        // Tested before the message goes out, so no calculation is announced for a pulse that is
        // then refused. The message scales the units: 2.5e-11 s and 1e10 bit/s are shown as 25 ps
        // and 10 Gbps.
        checkPulse(rise_time, bitrate);
        sendInfo(tr("Start calculating of causality for %1ps rise time and %2Gbps bitrate pulse...")
                     .arg(rise_time * 1e12)
                     .arg(bitrate / 1e9));
        const double p =
            ratedCausality(data_->calculateCausalityPulse(rise_time, bitrate), 2, *data_);
        sendInfo(tr("Causality calculation complete, matrix is %1% causal.").arg(p));
        return p;
      });
}

double ScriptPortNetwork::checkQualityPassivity(bool check) {
  return guardedCall<double>(context(), "ScriptPortNetwork::checkQualityPassivity", nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    if (!check)
      return 0.0;
    sendInfo(tr("Start calculating of passivity ..."));
    // The result is treated as a fraction from 0 to 1 despite the method's name: 0.995 is reported
    // as 99.5. The reciprocity figure below is handled likewise.
    const double p = ratedPercent(data_->calculatePassivityPercent(), 2);
    sendInfo(tr("Passivity calculation complete, matrix is %1% passive.").arg(p));
    return p;
  });
}

double ScriptPortNetwork::checkQualityReciprocity(bool check) {
  return guardedCall<double>(context(), "ScriptPortNetwork::checkQualityReciprocity", nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    if (!check)
      return 0.0;
    sendInfo(tr("Start calculating of reciprocity ..."));
    const double p = ratedPercent(data_->calculateReciprocityPercent(), 2);
    sendInfo(tr("Reciprocity calculation complete, matrix is %1% reciprocal.").arg(p));
    return p;
  });
}

quint64 ScriptPortNetwork::checkQuality(bool check_causality, bool check_causality_pulse,
                                        bool check_passivity, bool check_reciprocity,
                                        double rise_time, double bitrate) {
  return guardedCall<quint64>(context(), "ScriptPortNetwork::checkQuality", nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    quint64 causality = 0, pulse = 0, passivity = 0, reciprocity = 0;
    // The causality checks are the ones that require this here, so it is tested once, ahead of any
    // calculation, and skipped when only passivity or reciprocity is asked for.
    if (check_causality || check_causality_pulse)
      ScriptArguments::requireOwnData(data_, "checkQuality");
    if (check_causality) {
      sendInfo(tr("Start calculating of causality ..."));
      // The cast loses nothing, because with no decimals ratedPercent gives a whole number from 0
      // to 100 or throws. A throw ends the whole call, and figures already calculated are then not
      // returned.
      causality = static_cast<quint64>(ratedCausality(data_->calculateCausality(), 0, *data_));
      sendInfo(tr("Causality calculation complete, matrix is %1% causal.").arg(causality));
    }
    if (check_causality_pulse) {
      checkPulse(rise_time, bitrate);
      sendInfo(tr("Start calculating of causality for %1ps rise time and %2Gbps bitrate pulse...")
                   .arg(rise_time * 1e12)
                   .arg(bitrate / 1e9));
      pulse = static_cast<quint64>(
          ratedCausality(data_->calculateCausalityPulse(rise_time, bitrate), 0, *data_));
      sendInfo(tr("Causality calculation complete, matrix is %1% causal.").arg(pulse));
    }
    if (check_passivity) {
      sendInfo(tr("Start calculating of passivity ..."));
      passivity = static_cast<quint64>(ratedPercent(data_->calculatePassivityPercent(), 0));
      sendInfo(tr("Passivity calculation complete, matrix is %1% passive.").arg(passivity));
    }
    if (check_reciprocity) {
      sendInfo(tr("Start calculating of reciprocity ..."));
      reciprocity = static_cast<quint64>(ratedPercent(data_->calculateReciprocityPercent(), 0));
      sendInfo(tr("Reciprocity calculation complete, matrix is %1% reciprocal.").arg(reciprocity));
    }
    // Packs the four percentages into one number with three decimal digits for each, which
    // suffices because none exceeds 100. Causality 97, pulse 98, passivity 100 and reciprocity 99
    // give 99100098097. A check that was not asked for leaves 0 in its place. The largest result,
    // 100100100100, does not fit 32 bits, hence the 64-bit factors.
    return causality + 1000ull * pulse + 1000000ull * passivity + 1000000000ull * reciprocity;
  });
}

bool ScriptPortNetwork::enforcePassivity() {
  return guardedCall<bool>(
      context(), "ScriptPortNetwork::enforcePassivity",
      [this] { return tr("Error enforcing passivity for matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        sendInfo(tr("Start enforcing passivity..."));
        PelzoParameterMatrix copy = data_->getMatrix();
        // When the enforcement gives up, the copy is dropped and the network keeps its matrix. The
        // script receives false as an ordinary answer, not an error.
        if (!Core::Utilities::passivityEnforce(copy))
          return false;
        data_->setMatrix(std::move(copy), true);
        // A passivity result stored earlier describes the matrix before the change. The empty
        // record replaces it, so that old violations are not read as those of the new matrix.
        data_->setPassivityInfo(Core::PassivityInfo());
        return true;
      });
}

QList<ScriptCausalityInfo*> ScriptPortNetwork::checkCausality(int row, int col) {
  // The guard and the reading of the optional third argument use this one context.
  QScriptContext* call = context();
  return guardedCall<QList<ScriptCausalityInfo*>>(
      call, "ScriptPortNetwork::checkCausality",
      [this] { return tr("Error checking causality for matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        int method = CausalityMethod::FrequencyDomain;
        if (hasOptionalArgument(call, 2)) {
          // Compared as a double before the cast: 1.5 matches neither method, whereas casting
          // first would cut it to a whole number that might. Text that is no number arrives as NaN
          // and is refused as well.
          const double given = call->argument(2).toNumber();
          // Only the two methods there are; 99, -1 or NaN name none.
          if (given != CausalityMethod::FrequencyDomain && given != CausalityMethod::TimeDomain)
            PELZO_THROW_RUNTIME_ERROR(
                tr("Invalid causality method: %1").arg(call->argument(2).toString()));
          method = static_cast<int>(given);
        }
        ScriptArguments::requireOwnData(data_, "checkCausality");
        sendInfo(tr("Start checking causality..."));
        const QVector<Core::CausalityInfo> results = data_->checkCausality(row, col, method);
        PELZO_HARD_ASSERT(!results.empty());
        // Each result is copied into a record of its own. The wrappers can then outlive the local
        // vector, which is gone when the lambda returns.
        QList<ScriptCausalityInfo*> infos;
        for (const Core::CausalityInfo& info : results)
          infos.append(new ScriptCausalityInfo(QSharedPointer<Core::CausalityInfo>::create(info)));
        return infos;
      });
}

bool ScriptPortNetwork::enforceCausality() {
  return guardedCall<bool>(
      context(), "ScriptPortNetwork::enforceCausality",
      [this] { return tr("Error enforcing causality for matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        const int n = data_->getNumPorts();
        // Enforcement needs a causality result for every matrix element: a 2-port network must
        // hold 4, each with frequencies. With only 3, or with one whose freq_ is empty, the script
        // gets a warning and false instead of an exception.
        const QVector<Core::CausalityInfo>& infos = data_->getCausalityInfos();
        // A network without ports has nothing that a check could have covered.
        bool complete = n > 0 && infos.size() == n * n;
        for (const Core::CausalityInfo& info : infos) complete = complete && !info.freq_.isEmpty();
        if (!complete) {
          emitMessageOutput(MessageLevel::Warning,
                            tr("Causality must be checked before it can be enforced."));
          return false;
        }
        sendInfo(tr("Start enforcing causality..."));
        const bool ok = data_->enforceCausality();
        sendInfo(ok ? tr("Causality enforced successfully.") : tr("Could not enforce causality."));
        return ok;
      });
}

ScriptPassivityInfo* ScriptPortNetwork::checkPassivity() {
  QScriptContext* call = context();
  return guardedCall<ScriptPassivityInfo*>(
      call, "ScriptPortNetwork::checkPassivity",
      [this] { return tr("Error checking passivity for matrix \"%1\".").arg(wrapName()); },
      [&]() -> ScriptPassivityInfo* {
        PELZO_HARD_ASSERT(data_);
        // One is the natural bound: the largest singular value of a passive network's scattering
        // matrix does not exceed it. A script may pass a higher bound to allow for noise or a
        // lower one to be stricter.
        double threshold = 1.0;
        if (hasOptionalArgument(call, 0)) {
          threshold = call->argument(0).toNumber();
          // A bound on the largest singular value: zero or less would call
          // every network non-passive, which rates nothing.
          if (!std::isfinite(threshold) || !(threshold > 0.0))
            PELZO_THROW_RUNTIME_ERROR(tr("Invalid passivity threshold given."));
        }
        emitMessageOutput(MessageLevel::Info, tr("Start checking passivity..."));
        // The singular value bound has its meaning for S-parameters, so the check runs on the
        // scattering form. The network's own matrix stays in the type it is stored in.
        const PelzoParameterMatrix matrix = scatteringForm(data_->getMatrix());
        const pelzo_uint64 points = matrix.getNumFreqs();
        Core::PassivityInfo info;
        // Sized ahead of the call because the check writes through a bare pointer, one largest
        // singular value for each frequency point.
        info.sigma_max_.resize(static_cast<int>(points));
        pelzo_int32 passive = 0;
        pelzo_int32 intervals = 0;
        pelzo_int32 status = 0;
        pelzoPassivityCheck(&matrix, threshold, &passive, info.sigma_max_.data(), &intervals,
                            &status);
        // The status has to be tested before intervals is used, since that count sizes the two
        // arrays below.
        if (status != 0)
          PELZO_THROW_RUNTIME_ERROR(tr("Cannot check passivity."));
        info.violation_starts_.resize(intervals);
        info.violation_ends_.resize(intervals);
        const std::vector<double> hz = matrix.getFreqValues(FrequencyHz);
        // Second pass: the check above only counted the violations, and this call fills in where
        // they start and end. It must get the same threshold and the same singular values as the
        // first, or the intervals found might not fit the arrays sized by that count.
        collectViolationIntervals(threshold, points, info.sigma_max_.constData(), hz.data(),
                                  info.violation_starts_.data(), info.violation_ends_.data(),
                                  &status);
        if (status != 0)
          PELZO_THROW_RUNTIME_ERROR(tr("Cannot check passivity."));
        info.passive_ = passive != 0;
        // The network keeps the result, and the wrapper is made from a copy of it. A later
        // enforcePassivity, which resets the network's record, therefore does not change a result
        // the script still holds.
        data_->setPassivityInfo(info);
        auto* result = new ScriptPassivityInfo(
            QSharedPointer<Core::PassivityInfo>::create(data_->getPassivityInfo()));
        emitMessageOutput(MessageLevel::Info,
                          info.passive_ ? tr("Passivity checked, matrix is passive.")
                                        : tr("Passivity checked, matrix is non-passive."));
        return result;
      },
      nullptr);
}

void ScriptPortNetwork::fitMatrix(int num_poles, bool common_poles, bool use_residue_d,
                                  FrequencySweeper sweeper) {
  QScriptContext* call = context();
  guardedVoidCall(
      call, "ScriptPortNetwork::fitMatrix",
      [this] { return tr("Error fitting matrix for matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // The fifth and sixth script arguments lie beyond the declared parameters, so they are
        // looked up in the call by the zero-based indexes 4 and 5. Left out or undefined, they
        // mean false and 0.
        const bool enforce = hasOptionalArgument(call, 4) && call->argument(4).toBool();
        const int iterations = hasOptionalArgument(call, 5) ? call->argument(5).toInt32() : 0;
        PelzoParameterMatrix copy = data_->getMatrix();
        ParameterMatrixExt::fit(copy, num_poles, common_poles, use_residue_d, sweeper, enforce,
                                iterations);
        data_->setMatrix(std::move(copy), true);
      });
}

void ScriptPortNetwork::interpolateMatrix(double start_hz, double stop_hz, int num_freqs,
                                          QString scale) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::interpolateMatrix",
      [this] {
        return tr("Parameter matrix interpolation failed for matrix \"%1\".").arg(wrapName());
      },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // Time samples have no frequency grid to resample: the script's to fix.
        if (data_->getMatrix().getParameterType() == ParameterTime)
          PELZO_THROW_RUNTIME_ERROR(
              tr("The network holds time-domain values; interpolation needs frequency "
                 "parameters."));
        // The spelling must match exactly, so "Log" is refused. Both "linear" and "lin" end up as
        // 0 in the interpolate call below, and "log" as 1.
        if (scale != QLatin1String("linear") && scale != QLatin1String("lin") &&
            scale != QLatin1String("log"))
          PELZO_THROW_RUNTIME_ERROR(tr("Invalid scale given."));
        // The grid must rise: a reversed or not-a-number range would store a
        // matrix whose frequencies no later step can use.
        if (!(std::isfinite(start_hz) && std::isfinite(stop_hz) && start_hz < stop_hz))
          PELZO_THROW_RUNTIME_ERROR(tr("Invalid frequency range given."));
        // Every point holds a value per matrix element; a mistyped count would
        // have the solver take all the memory there is before failing.
        constexpr double kMaxInterpolatedValues = double(1 << 28);
        // Held as a double so that the product below cannot overflow an int, and taken as at least
        // one so that the limit also works for a matrix without ports. A 4-port network has 16
        // values per point and may get 16777216 points, a 2-port network 67108864; one point more
        // is refused.
        const double ports = std::max(data_->getMatrix().getNumPorts(), 1);
        if (double(num_freqs) * ports * ports > kMaxInterpolatedValues)
          PELZO_THROW_RUNTIME_ERROR(tr("Too many frequency points given: %1.").arg(num_freqs));
        PelzoParameterMatrix copy = data_->getMatrix();
        copy.interpolate(FrequencyValue{start_hz, FrequencyHz},
                         FrequencyValue{stop_hz, FrequencyHz}, num_freqs,
                         scale == QLatin1String("log") ? 1 : 0);
        data_->setMatrix(std::move(copy), true);
      });
}

void ScriptPortNetwork::calculateFittingParameters(Core::FittingOptions fitting_options) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::calculateFittingParameters",
      [this] {
        return tr("Error calculating fitting parameters for matrix \"%1\".").arg(wrapName());
      },
      [&] {
        PELZO_HARD_ASSERT(data_);
        const Core::ParameterMatrixFittingParameters parameters =
            ParameterMatrixExt::getFittingParameters(data_->getMatrix(), fitting_options);
        // The fit is stored only when poles, residues and constant terms are all present.
        // Otherwise the network keeps the fitting parameters it had, and the script gets no error.
        // The matrix itself is only read.
        if (!parameters.poles_.isEmpty() && !parameters.residues_.isEmpty() &&
            !parameters.constant_terms_.isEmpty())
          data_->setFittingParameters(parameters);
      });
}

double ScriptPortNetwork::getDbMaxDifference(ScriptPortNetwork* other, double cut_frequency_hz) {
  return guardedCall<double>(
      context(), "ScriptPortNetwork::getDbMaxDifference",
      [&] {
        // The heading may be needed because other is null or emptied, so both cases are tested
        // before a name is asked for.
        const QString other_name =
            other != nullptr && other->getData() ? other->getData()->getName() : QString();
        return tr("Error getting max dB difference between matrices \"%1\" and \"%2\".")
            .arg(wrapName(), other_name);
      },
      [&] {
        PELZO_HARD_ASSERT(data_);
        ScriptArguments::requireOwnData(data_, "getDbMaxDifference", true);
        // Has to stay ahead of comparedForm, which dereferences the network pointer it is given
        // without a test of its own.
        ScriptArguments::requireNetworkWithData(other, "getDbMaxDifference", 1, true);
        // A query: both networks stay as they were, the comparison works on copies. The
        // through path is compared in S whatever each network is stored as: two types do not
        // compare, and the mixed-mode form of a T or ABCD matrix need not exist, that of its S
        // form always does.
        const auto comparedForm = [this](const PortNetworkPtr& network) {
          const PelzoParameterMatrix& m = network->getMatrix();
          if (m.getParameterType() == ParameterTime)
            PELZO_THROW_RUNTIME_ERROR(tr("getDbMaxDifference compares frequency parameters; the "
                                         "network \"%1\" holds time-domain values.")
                                          .arg(network->getName(Core::PortNetwork::NameAsStored)));
          const ParameterType type = m.getParameterType();
          // Impedance, admittance and both chain forms go through S first. A network already
          // stored in S is simply cloned, so the resampling and mixed-mode steps below have an
          // object of their own to change.
          const bool converted = type == ParameterZ || type == ParameterY || type == ParameterT ||
                                 type == ParameterABCD;
          return converted ? Core::networkScatteringForm(network) : network->clone();
        };
        const PortNetworkPtr self = comparedForm(data_);
        PortNetworkPtr peer = comparedForm(other->getData());
        const std::vector<double> freq = self->getMatrix().getFreqValues(FrequencyHz);
        const std::vector<double> peer_freq = peer->getMatrix().getFreqValues(FrequencyHz);
        // The calls of back() below need at least one point.
        PELZO_HARD_ASSERT(!peer_freq.empty());
        double cut = cut_frequency_hz;
        // Zero stands for the whole range, and a cut beyond the other network's last point is
        // pulled back to it: with points up to 20 GHz, 0 and 50e9 both give 20e9, while 5e9 stays.
        // This has to use the other network's own points, before resampling replaces them. Points
        // this network has above 20 GHz are then left out, since the other holds no data there.
        if (cut == 0.0 || cut > peer_freq.back())
          cut = peer_freq.back();
        // The points are compared exactly, so a single differing frequency is enough to bring on
        // the resampling.
        if (freq != peer_freq) {
          // The resampling reads the other network between its points onto more than two of
          // this network's.
          const QString self_name = self->getName(Core::PortNetwork::NameAsStored);
          const QString peer_name = peer->getName(Core::PortNetwork::NameAsStored);
          if (peer_freq.size() < 2)
            PELZO_THROW_RUNTIME_ERROR(
                tr("getDbMaxDifference resamples \"%1\" onto the frequency points of \"%2\", "
                   "which needs at least 2 points of it; it has %3.")
                    .arg(peer_name, self_name)
                    .arg(peer_freq.size()));
          if (freq.size() < 3)
            PELZO_THROW_RUNTIME_ERROR(
                tr("getDbMaxDifference resamples \"%1\" onto the frequency points of \"%2\", "
                   "which needs at least 3 of them; \"%2\" has %3. Compare networks on the "
                   "same points.")
                    .arg(peer_name, self_name)
                    .arg(freq.size()));
          PelzoParameterMatrix resampled = peer->getMatrix();
          // Only the other network is moved; this one keeps its points, and the result is a
          // difference at those.
          resampled.interpolate(freq);
          peer->setMatrix(std::move(resampled), true);
        }
        const std::vector<double> freq2 = peer->getMatrix().getFreqValues(FrequencyHz);
        // The loop at the end reads both matrices with one index, which is right only when their
        // points are identical.
        PELZO_HARD_ASSERT(freq == freq2);
        // The list copies the shared pointers, not the networks, so the conversion acts on self
        // and peer themselves. It runs after the resampling and leaves a network alone that is
        // already in hybrid form. The port test makes row 1 and column 0 valid for the loop below.
        for (const PortNetworkPtr& network : {self, peer}) {
          if (network->getMatrix().getPortDefinitionType() != PortDefinitionHybrid)
            network->convertMatrixToDifferentialWithDefaultMapping(true);
          if (network->getMatrix().getNumPorts() < 2)
            PELZO_THROW_RUNTIME_ERROR(
                tr("getDbMaxDifference compares the through path S21, which the network \"%1\" "
                   "does not have.")
                    .arg(network->getName(Core::PortNetwork::NameAsStored)));
        }
        double difference = 0.0;
        // Row 1 and column 0, counted from zero, are S21. A point exactly at the cut still counts,
        // and stopping at the first one above it relies on rising frequencies. Differences of 0.1,
        // 0.4 and 0.2 dB give 0.4, whichever network is the higher; with no point up to the cut
        // the result is 0.
        for (size_t i = 0; i < freq.size() && freq[i] <= cut; ++i)
          difference = std::max(difference, std::abs(self->getMatrix().getDb(1, 0, i) -
                                                     peer->getMatrix().getDb(1, 0, i)));
        return difference;
      });
}

void ScriptPortNetwork::convertToTimeParameters() {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertToTimeParameters",
      [this] { return tr("Error calculating Time-Parameters for \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        ScriptArguments::requireOwnData(data_, "convertToTimeParameters");
        // The conversion writes into a separate matrix, so the frequency data is replaced only
        // once it has succeeded. From then on the network holds time-domain values, which
        // interpolateMatrix and getDbMaxDifference refuse.
        PelzoParameterMatrix time;
        // Rise time unset: the default of the frequency range.
        Core::ParameterMatrixOperations::convertFreqParametersToTime(
            data_->getMatrix(), time, TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS},
            TimeValue{0.0, TimeS});
        data_->setMatrix(std::move(time), true);
      });
}

// --- Touchstone output -------------------------------------------------------

void ScriptPortNetwork::saveMatrixToTouchstone(QString file) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::saveMatrixToTouchstone",
      [this] { return tr("Error saving matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // The suffix comes from the network, not from the given file name. For a network with the
        // suffix ".s4p" the name "out" becomes "out.s4p", and "out.txt" becomes "out.txt.s4p".
        const QString suffix = data_->getName(Core::PortNetwork::NameExtOnly);
        // "out.S4P" already names a 4-port file; only a missing suffix is added.
        QString target = file;
        if (!target.endsWith(suffix, Qt::CaseInsensitive))
          target += suffix;
        const QString error =
            data_->saveMatrixToTouchstone(target, false, Core::PortNetwork::ExportAsStored);
        // The message names the completed target, the file that was really tried, and not the
        // shorter name the script may have given.
        if (!error.isEmpty())
          PELZO_THROW_RUNTIME_ERROR(
              tr("Error saving file \"%1\": %2").arg(QDir::toNativeSeparators(target), error));
      });
}

QString ScriptPortNetwork::exportMatrixToTouchstoneString() {
  return guardedCall<QString>(
      context(), "ScriptPortNetwork::exportMatrixToTouchstoneString",
      [this] { return tr("Error exporting matrix data for \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        QByteArray bytes;
        const QString error =
            data_->exportMatrixToTouchstoneString(bytes, Core::PortNetwork::ExportAsStored);
        if (!error.isEmpty())
          PELZO_THROW_RUNTIME_ERROR(tr("Error exporting matrix to Touchstone data: %1").arg(error));
        // The size is passed along, so the text keeps its full length and does not end at a zero
        // byte.
        return QString::fromUtf8(bytes.constData(), bytes.size());
      });
}

// --- loadBlockFromFile ------------------------------------------------------

QScriptValue scriptLoadBlockFromFile(QScriptContext* context, QScriptEngine* engine) {
  if (context->argumentCount() < 1) {
    // Raises the error in the script's context. The null returned after it is only a placeholder,
    // because the pending error is what the script sees.
    throwScriptError(context, tr("loadBlockFromFile expects a file name as its first argument."));
    return engine->nullValue();
  }
  if (context->argumentCount() > 6) {
    throwScriptError(context, tr("loadBlockFromFile takes at most six arguments; it was given %1.")
                                  .arg(context->argumentCount()));
    return engine->nullValue();
  }
  const QString file = context->argument(0).toString();
  return guardedCall<QScriptValue>(
      context, "loadBlockFromFile", [] { return tr("Error loading Touchstone file."); },
      [&] {
        // The shared pointer owns the network from the start, so a load that fails releases it as
        // the exception leaves. A wrapper is made only for a network that has loaded.
        PortNetworkPtr network(new Core::PortNetwork());
        const QString error = network->loadMatrixFromTouchstone(file);
        if (!error.isEmpty())
          PELZO_THROW_RUNTIME_ERROR(
              tr("Error loading file \"%1\": %2").arg(QDir::toNativeSeparators(file), error));
        return ScriptPortNetwork::toScriptValue(engine, network);
      },
      engine->nullValue());
}
