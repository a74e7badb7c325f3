// How the EUL FEXT page takes its measured networks from files: the four browse flows and the
// drop of one Touchstone file or one dragged network, which becomes the THRU DUT.

#include "libraries/support_widgets/modal_questions.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_tools.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/tool_eul_fext/eul_fext_widget.h"
#include "ui_eul_fext_widget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QStringList>

PortNetworkPtr EulFextWidget::browseInput(int slot) {
  const QList<PortNetworkPtr> loaded =
      showOpenTouchstoneFilesDialog(this, importExportPrefix() + QStringLiteral("/dialog_path"),
                                    createInputChecker(slot, false), false);
  if (loaded.isEmpty())
    return PortNetworkPtr();
  // A file carries no port order; the page's combo says how the ports pair up.
  const PortNetworkPtr& pn = loaded.first();
  pn->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  return pn;
}

void EulFextWidget::onBrowseThruInputPn1Clicked() {
  const PortNetworkPtr pn = browseInput(kThruInput1);
  if (!pn)
    return;
  if (ui_->thru_calc_from_dut_fixtures_radio->isChecked())
    setThruTotalStructurePn(pn, false);
  else
    setThruDutPn(pn, false);
}

void EulFextWidget::onBrowseThruInputPn2Clicked() {
  if (const PortNetworkPtr pn = browseInput(kThruInput2))
    setThru2xThruPn(pn, false, true);
}

void EulFextWidget::onBrowseEulInputPn1Clicked() {
  const PortNetworkPtr pn = browseInput(kEulInput1);
  if (!pn)
    return;
  if (ui_->eul_calc_from_dut_fixtures_radio->isChecked())
    setEulTotalStructurePn(pn, false);
  else
    setEulDutPn(pn, false);
}

void EulFextWidget::onBrowseEulInputPn2Clicked() {
  if (const PortNetworkPtr pn = browseInput(kEulInput2))
    setEul2xThruPn(pn, false, true);
}

// Exactly one file or one network is taken, and it always becomes the THRU DUT.
bool EulFextWidget::handleDrop(QDropEvent* event, bool apply) {
  const QMimeData* data = event != nullptr ? event->mimeData() : nullptr;
  if (data == nullptr)
    return false;
  if (data->hasUrls()) {
    const QStringList files = touchstoneFilesOfUrls(data);
    if (files.size() != 1)
      return false;
    if (apply) {
      const QList<PortNetworkPtr> loaded =
          loadTouchstoneFiles(files, this, createInputChecker(kThruInput1, true));
      if (loaded.size() == 1)
        setThruDutPn(loaded.first(), false);
    }
    return true;
  }
  if (!data->hasFormat(QString::fromLatin1(kPortNetworkBlocksMimeType)))
    return false;
  QList<QPair<PortNetworkPtr, QString>> refused;
  const QList<PortNetworkPtr> accepted =
      PortNetworkChecker({}, {}, QSet<int>{2, 4}, 0)
          .checkAll(decodePortNetworkBlocksMimeData(data), refused);
  if (accepted.size() + refused.size() != 1)
    return false;
  if (apply) {
    if (!accepted.isEmpty())
      setThruDutPn(accepted.first(), false);
    else
      modalQuestions().warning(
          this, tr("Couldn't Load Some Matrices"),
          tr("The following matrices could not be loaded:\n") + portNetworkRefusalLines(refused));
  }
  return true;
}
