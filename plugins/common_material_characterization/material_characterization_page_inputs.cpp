/*
 * Names and shows the measured networks and derives the copies that jobs and plots work on. A plot
 * copy is first brought to S form at the model reference and then takes the same path as a job
 * copy: clone, port order, optional mixed-mode conversion. Exceptions from these steps end here as
 * a message and a null pointer, so callers must check for null. convertMaterialInputToModes is the
 * exception: it changes its argument in place and lets errors through.
 */
#include "plugins/common_material_characterization/material_characterization_page_inputs.h"

#include "core/material_characterization/material_characterization_common.h"
#include "core/port_network/scattering_reference.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/log.h"
#include "platform/error_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <exception>

void nameMaterialInputAfterFile(const PortNetworkPtr& pn) {
  // Only an empty name is filled in, so a name given earlier survives and a second call changes
  // nothing.
  if (pn && pn->getName().isEmpty())
    pn->setName(QFileInfo(pn->getMatrixFile()).fileName());
}

void showMaterialInput(QLineEdit* edit, const PortNetworkPtr& pn) {
  edit->setText(pn ? pn->getName() : QString());
  edit->setToolTip(pn ? QDir::toNativeSeparators(pn->getMatrixFile()) : QString());
}

void convertMaterialInputToModes(Core::PortNetwork& copy) {
  const ParameterType stored = copy.getMatrix().getParameterType();
  // Only T and ABCD take this detour; other forms reach the mode conversion as they are stored.
  if (stored == ParameterT || stored == ParameterABCD)
    copy.setMatrix(scatteringForm(copy.getMatrix()), true);
  copy.convertMatrixToDifferentialWithDefaultMapping(true);
}

PortNetworkPtr preparedMaterialInputCopy(const PortNetworkPtr& pn, std::optional<int> port_order,
                                         bool to_mixed_mode) {
  if (!pn)
    return PortNetworkPtr();
  try {
    PortNetworkPtr copy = pn->clone();
    // Set ahead of the conversion, which thus sees the requested port order.
    if (port_order)
      copy->setPortOrder(*port_order);
    if (to_mixed_mode)
      convertMaterialInputToModes(*copy);
    return copy;
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return PortNetworkPtr();
  }
}

PortNetworkPtr materialPlotCopy(const PortNetworkPtr& pn, std::optional<int> port_order,
                                bool to_mixed_mode, QList<PortNetworkPtr>* told) {
  if (!pn)
    return PortNetworkPtr();
  PortNetworkPtr scattering;
  try {
    // Before the mixed-mode conversion, which is that of S-parameters.
    scattering = Core::networkAsScatteringAt(pn, Core::kMaterialModelReferenceOhms);
  } catch (const std::exception& e) {
    // Without `told`, each failing call reports; with it, a network already listed fails silently
    // but still returns null.
    if (!told || !told->contains(pn)) {
      const QString name =
          pn->getName().isEmpty() ? QFileInfo(pn->getMatrixFile()).fileName() : pn->getName();
      emitMessageOutput(
          MessageLevel::Error,
          QCoreApplication::translate("MaterialCharacterization", "\"%1\" is not drawn: %2")
              .arg(name, QString::fromStdString(getExceptionMessages(e))));
      if (told)
        told->append(pn);
    }
    return PortNetworkPtr();
  }
  // Failures in this step are reported by the called function and are not entered in `told`.
  return preparedMaterialInputCopy(scattering, port_order, to_mixed_mode);
}
