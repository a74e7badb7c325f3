/*
 * Ties the operation codes of the tool's combo box to their display texts, to the parameter type a
 * conversion asks for, and to the names under which results are listed. The functions keep no
 * state of their own and depend on the order of the operation enum. Naming a result uses the
 * target type lookup to recognise a type conversion, so a new conversion has to be added to that
 * lookup as well as to the text table.
 */
#include "plugins/tool_network_parameter/network_parameter_operations.h"

#include "libraries/sparameters/complex_representation.h"

#include <QCoreApplication>

namespace {

// Free functions have no class context for translation, so the context is given by hand. It has to
// match the one in the QT_TRANSLATE_NOOP entries below, or their texts are not found in the
// catalogue.
QString tr(const char* text) {
  return QCoreApplication::translate("NetworkParameterTool", text);
}

}  // namespace

QString networkParameterOperationText(int operation) {
  // Indexed by operation code, so the order must follow the enum. The macro marks the texts for
  // extraction without translating them; the lookup happens at each call, and the static table can
  // be built once.
  static const char* const texts[NetworkParameterOperationCount] = {
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Convert to hybrid-mode"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Convert to single-ended"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Reorder ports"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Interpolate frequencies"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Cascade"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Extract two S2P matrices from S4P"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Combine matrices"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Convert to S-parameters"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Convert to Z-parameters"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Convert to Y-parameters"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Convert to T-parameters"),
      QT_TRANSLATE_NOOP("NetworkParameterTool", "Convert to ABCD-parameters"),
  };
  if (operation < 0 || operation >= NetworkParameterOperationCount)
    return QString();
  return tr(texts[operation]);
}

// The result -1 doubles as the test for "not a type conversion". S has the code 0, so callers must
// compare with >= 0 and not treat the value as a boolean.
int networkParameterTargetType(int operation) {
  switch (operation) {
    case NetworkParameterToS:
      return ParameterS;
    case NetworkParameterToZ:
      return ParameterZ;
    case NetworkParameterToY:
      return ParameterY;
    case NetworkParameterToT:
      return ParameterT;
    case NetworkParameterToAbcd:
      return ParameterABCD;
    default:
      return -1;
  }
}

QString networkParameterResultName(int operation, const PortNetworkPtr& result, bool succeeded,
                                   int slot, const QStringList& input_names) {
  // Operations with a single result have no one input to be named after, so success makes no
  // difference and this test comes first.
  if (operation == NetworkParameterCascade)
    return tr("cascaded");
  if (operation == NetworkParameterCombine)
    return tr("combined");
  if (!succeeded) {
    if (operation == NetworkParameterExtract) {
      // Extraction has two slots per input, so slot 3 belongs to input 1 and is its second half.
      // With \"line.s4p\" in that row, the failed result is listed as \"line.s4p_2\".
      const int row = slot / 2;
      if (row >= input_names.size())
        return result->getName();
      return input_names[row] + (slot % 2 == 0 ? QStringLiteral("_1") : QStringLiteral("_2"));
    }
    return slot < input_names.size() ? input_names[slot] : result->getName();
  }
  const QString base = result->getName(Core::PortNetwork::NameWithoutExt);
  const int ports = result->getNumPorts();
  // The extension is rebuilt from the port count of the result, as the operation may have changed
  // it: 2 ports give \".s2p\", and 0 ports give no extension.
  const QString ext = ports > 0 ? QStringLiteral(".s%1p").arg(ports) : QString();
  switch (operation) {
    case NetworkParameterToHybrid:
      return base + QStringLiteral("_hybrid") + ext;
    case NetworkParameterToSingleEnded:
      return base + QStringLiteral("_se") + ext;
    case NetworkParameterReorderPorts:
      return base + QLatin1Char('_') + tr("reordered") + ext;
    case NetworkParameterInterpolate:
      return base + QLatin1Char('_') + tr("interpolated") + ext;
    case NetworkParameterExtract:
      return result->getName();
    default:
      // The suffix comes from the type the result's matrix really has, not from the requested one.
      // Operations without a target type keep the network's name.
      if (networkParameterTargetType(operation) >= 0)
        return base + QLatin1Char('_') +
               getParameterTypeName(result->getMatrix().getParameterType()) + ext;
      return result->getName();
  }
}
