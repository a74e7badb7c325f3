/*
 * Gives scripts access to one port network held in data_: its name, matrix curves, port order,
 * conversions and Touchstone files. Apart from clear(), clone() and the small helpers, methods run
 * their body inside a guard that gets the script context, the call's name and, for the longer
 * operations, a function that builds an error prefix. The conversions from reorderPorts to
 * convertPortDefinitionType change a copy of the matrix and store it with setMatrix, so a step
 * that throws first leaves the stored matrix as it was. A wrapper may hold no network, so the
 * guarded methods check data_ before using it.
 */
#include "plugins/script_common/script_port_network.h"

#include "libraries/sparameters/pelzo_parameter_conversions.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"
#include "plugins/script_common/script_call_guard_p.h"

#include <QDir>
#include <QScriptContext>
#include <QScriptEngine>

#include <cmath>
#include <vector>

using ScriptCommon::guardedCall;
using ScriptCommon::guardedVoidCall;
using ScriptCommon::tr;

namespace {

// Points of the matrix's own axis: time points for time parameters.
pelzo_uint64 pointCount(const PelzoParameterMatrix& matrix) {
  // The two axes can differ in length: a 100-point sweep becomes 200 time samples in the tests, so
  // the frequency count must not size a time curve.
  return matrix.getParameterType() == ParameterTime ? matrix.getTimePoints().size()
                                                    : matrix.getNumFreqs();
}

// Factor from a matrix's frequency unit code to hertz. A stored 2.5 with code 3 becomes 2.5e9 Hz;
// a code outside 0 to 3 gives factor 0, which turns the whole axis to zeros instead of raising.
double hertzPerUnit(int unit) {
  switch (unit) {
    case 0:
      return 1.0;
    case 1:
      return 1e3;
    case 2:
      return 1e6;
    case 3:
      return 1e9;
    default:
      return 0.0;
  }
}

}  // namespace

QScriptValue ScriptPortNetwork::toScriptValue(QScriptEngine* engine,
                                              const PortNetworkPtr& network) {
  // AutoOwnership lets the script engine's garbage collector delete the wrapper as long as it has
  // no QObject parent, so C++ code must not keep the raw pointer.
  return engine->newQObject(new ScriptPortNetwork(network), QScriptEngine::AutoOwnership);
}

// The error prefixes call this, possibly after the data_ check has already failed, so it has to
// work without a network; the message then shows an empty name between the quotes.
QString ScriptPortNetwork::wrapName() const { return data_ ? data_->getName() : QString(); }

// --- properties --------------------------------------------------------------

QString ScriptPortNetwork::getName() {
  return guardedCall<QString>(context(), "ScriptPortNetwork::getName", nullptr, [this] {
    // After clear() the wrapper holds no network; the check stops the call before data_ is
    // dereferenced. The same check opens the other guarded methods.
    PELZO_HARD_ASSERT(data_);
    return data_->getName(Core::PortNetwork::NameAsStored);
  });
}

void ScriptPortNetwork::setName(const QString& name) {
  guardedVoidCall(context(), "ScriptPortNetwork::setName", nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    // Renames the held network in place, with no copy, so another holder of the same network sees
    // the new name.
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

// saveMatrixToTouchstone appends this same form of the name to a path without adding a dot.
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

void ScriptPortNetwork::clear() { data_.clear(); }

// An empty wrapper clones into another empty wrapper instead of raising, unlike the getters.
// Otherwise the clone gets a network of its own, so clearing, renaming or renumbering it leaves
// this one alone.
ScriptPortNetwork* ScriptPortNetwork::clone() {
  // Handed to the engine by the pointer conversion, which owns it from then on.
  return new ScriptPortNetwork(data_ ? data_->clone() : PortNetworkPtr());
}

// Loads into the network already held, so a wrapper emptied by clear() cannot be refilled this way
// and raises instead.
void ScriptPortNetwork::loadMatrixFromTouchstone(QString file) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::loadMatrixFromTouchstone",
      [this] { return tr("Error loading matrix for \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        const QString error = data_->loadMatrixFromTouchstone(file);
        // The loader returns its error as text, empty on success. Without the throw a failed load
        // would pass unnoticed by the script.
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
        const PelzoParameterMatrix& matrix = data_->getMatrix();
        // The axis is stored in the matrix's own unit; one factor is looked up for the whole
        // sweep. Values 0.1 and 0.2 with unit code 3 come out as 1e8 and 2e8.
        const double factor = hertzPerUnit(matrix.getFreqUnit());
        QVector<double> result;
        result.reserve(static_cast<int>(matrix.getFreq().size()));
        for (const double f : matrix.getFreq()) result.append(f * factor);
        return result;
      });
}

namespace {

// Reads one value of one matrix element. The codes are the integer values of Quantity as cast by
// componentMap and componentData, so the cases must stay in step with that enum; the default
// branch serves the angle.
double quantityAt(const PelzoParameterMatrix& matrix, pelzo_uint64 row, pelzo_uint64 col,
                  pelzo_uint64 point, int quantity) {
  switch (quantity) {
    case 0:
      return matrix.getRe(row, col, point);
    case 1:
      return matrix.getIm(row, col, point);
    case 2:
      return matrix.getMagn(row, col, point);
    case 3:
      return matrix.getDb(row, col, point);
    default:
      return matrix.getAngle(row, col, point);
  }
}

QVector<double> quantityOverPoints(const PelzoParameterMatrix& matrix, pelzo_uint64 row,
                                   pelzo_uint64 col, int quantity) {
  const pelzo_uint64 points = pointCount(matrix);
  // Sized up front and filled by index, so the curve has exactly one value per point of the
  // matrix's own axis, be it frequency or time.
  QVector<double> values(static_cast<int>(points));
  for (pelzo_uint64 p = 0; p < points; ++p)
    values[static_cast<int>(p)] = quantityAt(matrix, row, col, p, quantity);
  return values;
}

}  // namespace

// Builds the curves of one quantity for the full matrix, n * n entries: 16 for a 4-port. The
// caller passes its own name as `function`, so that an error names the method the script called
// and not this helper.
QVariantMap ScriptPortNetwork::componentMap(Quantity quantity, const char* function) {
  return guardedCall<QVariantMap>(context(), function, nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    const PelzoParameterMatrix& matrix = data_->getMatrix();
    const int n = matrix.getNumPorts();
    QVariantMap map;
    for (int row = 0; row < n; ++row) {
      for (int col = 0; col < n; ++col) {
        // Padded names keep the keys of 10 to 99 ports apart (S111 could be (1, 11) or (11, 1)).
        const QString key = QString::fromStdString(PelzoParameterMatrix::getComponentName(
            matrix.getParameterType(), matrix.getPortDefinitionType(),
            matrix.getPortDefinitionMappings(), n, row, col, true));
        // insert() replaces an entry with an equal key, so two components sharing a name would
        // silently lose a curve. The map is sorted by key, so scripts iterate by name and not in
        // the order of these loops.
        map.insert(key, QVariant::fromValue(
                            quantityOverPoints(matrix, row, col, static_cast<int>(quantity))));
      }
    }
    return map;
  });
}

// The five map getters differ in the quantity and in the name reported on error; that text is a
// plain literal and has to be changed by hand when a method is renamed.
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

// Curve of a single element, without building the full map. Indices count from 0, so (1, 0) is S21
// of an S-matrix.
QVector<double> ScriptPortNetwork::componentData(int row, int col, Quantity quantity,
                                                 const char* function) {
  return guardedCall<QVector<double>>(context(), function, nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    const PelzoParameterMatrix& matrix = data_->getMatrix();
    const int n = matrix.getNumPorts();
    // Must come before the read: the helper takes unsigned indices, and a row of -1 would turn
    // into a huge one.
    PELZO_HARD_ASSERT(row >= 0 && row < n && col >= 0 && col < n);
    return quantityOverPoints(matrix, row, col, static_cast<int>(quantity));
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
  // Phase and angle are the same quantity here, so this curve equals the matching entry of
  // getMatrixAngleData.
  return componentData(row, col, Quantity::Angle,
                       "ScriptPortNetwork::getMatrixComponentPhaseData");
}

// --- port order and conversions ----------------------------------------------

void ScriptPortNetwork::setPortOrderOddEven(bool odd_even) {
  guardedVoidCall(context(), "ScriptPortNetwork::setPortOrderOddEven", nullptr, [&] {
    PELZO_HARD_ASSERT(data_);
    // Records how the ports are numbered and moves no matrix elements. A script that wants to
    // renumber the data as well calls reorderPorts first, then this.
    data_->setPortOrder(odd_even ? Core::PortNetwork::PortOrderOddEven
                                 : Core::PortNetwork::PortOrderSequential);
  });
}

bool ScriptPortNetwork::getPortOrderOddEven() {
  return guardedCall<bool>(context(), "ScriptPortNetwork::getPortOrderOddEven", nullptr, [this] {
    PELZO_HARD_ASSERT(data_);
    return data_->getPortOrder() == Core::PortNetwork::PortOrderOddEven;
  });
}

// Port numbers count from 1: [1, 3, 2, 4] swaps the middle two ports of a 4-port and keeps the
// outer ones.
void ScriptPortNetwork::reorderPorts(QList<int> ports) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::reorderPorts",
      [this] { return tr("Error reordering ports for matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        PelzoParameterMatrix copy = data_->getMatrix();
        // The list must name as many ports as the matrix has. This test compares lengths and does
        // not look at the numbers themselves.
        if (ports.size() != copy.getNumPorts())
          PELZO_THROW_RUNTIME_ERROR(tr("Invalid ports given for reordering"));
        copy.reorderPorts(std::vector<pelzo_int32>(ports.begin(), ports.end()));
        data_->setMatrix(copy, true);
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
        // An empty list is stopped here, before the matrix is copied.
        PELZO_HARD_ASSERT(!new_order.empty());
        PelzoParameterMatrix copy = data_->getMatrix();
        if (static_cast<int>(new_order.size()) != copy.getNumPorts())
          PELZO_THROW_RUNTIME_ERROR(tr("Reducing ports is not implemented."));
        copy.reorderPorts(new_order);
        data_->setMatrix(copy, true);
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
        // Both halves are needed. contains() looks for a substring, so "YZ" or an empty text would
        // pass it alone, and the length test alone would let "Q" through. The match is
        // case-sensitive, so "s" is refused too.
        if (storable_parameter_type.size() != 1 || !kLetters.contains(storable_parameter_type))
          PELZO_THROW_RUNTIME_ERROR(
              tr("Invalid parameter type \"%1\" given; expected one of S, Y, Z, H, G, T, A.")
                  .arg(storable_parameter_type));
        PelzoParameterMatrix copy = data_->getMatrix();
        copy.convertParameterType(parseParameterTypeLetter(storable_parameter_type));
        data_->setMatrix(copy, true);
      });
}

void ScriptPortNetwork::convertReferenceImpedance(double ref_impedance_ohm) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertReferenceImpedance",
      [this] {
        return tr("Error converting to new reference impedance in matrix \"%1\".")
            .arg(wrapName());
      },
      [&] {
        PELZO_HARD_ASSERT(data_);
        PelzoParameterMatrix copy = data_->getMatrix();
        // A refusal comes back as false, not as an exception. The throw skips setMatrix, so
        // whatever was done to the copy is dropped with it.
        if (!pelzoParameterMatrixChangeRefImpedance(&copy, ref_impedance_ohm))
          PELZO_THROW_RUNTIME_ERROR(tr("Converting reference impedance is not implemented."));
        data_->setMatrix(copy, true);
      });
}

// An empty mapping means a return to single-ended ports; any other mapping asks for hybrid mode.
void ScriptPortNetwork::convertPortDefinitionType(
    PelzoParameterMatrix::PortDefinitionMappings mappings) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertPortDefinitionType",
      [this] { return tr("Error converting to hybrid-mode in matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        PelzoParameterMatrix copy = data_->getMatrix();
        const size_t n = static_cast<size_t>(copy.getNumPorts());
        if (mappings.empty()) {
          copy.convertPortDefinitionType(PortDefinitionSingleEnded, mappings);
        } else {
          // The mapping is a flat n by n table, so a 4-port needs 16 entries. The size is tested
          // before the conversion gets to use it.
          if (mappings.size() != n * n)
            PELZO_THROW_RUNTIME_ERROR(
                tr("Invalid port mapping given for port definition conversion."));
          copy.convertPortDefinitionType(PortDefinitionHybrid, mappings);
        }
        data_->setMatrix(copy, true);
      });
}

void ScriptPortNetwork::convertToSingleEnded() {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertToSingleEnded",
      [this] { return tr("Error converting matrix to single-ended in \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // Works directly on the held network; unlike the conversions above, no copy is made here
        // to fall back on.
        data_->convertMatrixToSingleEnded();
      });
}

void ScriptPortNetwork::convertToDifferentialWithDefaultMapping() {
  guardedVoidCall(
      context(), "ScriptPortNetwork::convertToDifferentialWithDefaultMapping",
      [this] { return tr("Error converting matrix to differential in \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        // The network chooses the port pairs itself, so there is no mapping from the script to
        // check.
        data_->convertMatrixToDifferentialWithDefaultMapping(true);
      });
}

// --- Touchstone output -------------------------------------------------------

void ScriptPortNetwork::saveMatrixToTouchstone(QString file) {
  guardedVoidCall(
      context(), "ScriptPortNetwork::saveMatrixToTouchstone",
      [this] { return tr("Error saving matrix \"%1\".").arg(wrapName()); },
      [&] {
        PELZO_HARD_ASSERT(data_);
        const QString suffix = data_->getName(Core::PortNetwork::NameExtOnly);
        // "out.S4P" already names a 4-port file; only a missing suffix is added.
        QString target = file;
        // With suffix ".s4p", "out" becomes "out.s4p" and "out.S4P" stays. A different suffix is
        // kept and extended: "out.s2p" becomes "out.s2p.s4p".
        if (!target.endsWith(suffix, Qt::CaseInsensitive)) target += suffix;
        // From here on the completed path is used, in the error text as well, so the message names
        // the file that was really attempted.
        const QString error =
            data_->saveMatrixToTouchstone(target, false, Core::PortNetwork::ExportAsStored);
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
        // The text arrives in `bytes` and the return value carries the error, so `bytes` is
        // decoded only once the error is known to be empty.
        const QString error =
            data_->exportMatrixToTouchstoneString(bytes, Core::PortNetwork::ExportAsStored);
        if (!error.isEmpty())
          PELZO_THROW_RUNTIME_ERROR(tr("Error exporting matrix to Touchstone data: %1").arg(error));
        return QString::fromUtf8(bytes);
      });
}

// --- loadBlockFromFile ------------------------------------------------------

QScriptValue scriptLoadBlockFromFile(QScriptContext* context, QScriptEngine* engine) {
  // A native script function has no declared signature for the engine to check, so the count is
  // tested by hand. Without it, a call with no arguments would try to load a file called
  // "undefined".
  if (context->argumentCount() < 1 || context->argumentCount() > 6) {
    throwScriptError(context, tr("Condition failed."));
    return engine->nullValue();
  }
  const QString file = context->argument(0).toString();
  return guardedCall<QScriptValue>(
      context, "loadBlockFromFile", [] { return tr("Error loading Touchstone file."); },
      [&] {
        // The smart pointer takes the new network at once, so it is released if loading throws.
        PortNetworkPtr network(new Core::PortNetwork());
        const QString error = network->loadMatrixFromTouchstone(file);
        if (!error.isEmpty())
          PELZO_THROW_RUNTIME_ERROR(
              tr("Error loading file \"%1\": %2").arg(QDir::toNativeSeparators(file), error));
        // The wrapper is made after a successful load, so a script does not receive a network
        // whose file failed to load.
        return ScriptPortNetwork::toScriptValue(engine, network);
      },
      engine->nullValue());
}
