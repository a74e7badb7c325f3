#pragma once
// What the Matrix Plot tool (tool type "matrix_plot") offers other tools: the same eight
// operations as the Component Plot tool, so that data can be handed to it through its public
// action "Open in Matrix Plot Tool" and a caller can set its view.

#include "ide/public/tool_base.h"
#include "plugins/common_plot/public/component_plot_data.h"

#include <QString>

class MatrixPlotInterface : public ToolBase {
  Q_OBJECT
 public:
  // Shows the data as the new last, selected file; null data or an action other than 0 is
  // refused with a soft assertion and shows nothing.
  virtual void handlePublicAction(int action, ComponentPlotDataPtr plot_data) = 0;
  // Appends the data to the file list; with check, data bound to a network must pass the
  // tool's input check. Returns the reason of a refusal, else an empty text.
  virtual QString addPlotData(ComponentPlotDataPtr plot_data, bool check) = 0;
  virtual void selectFile(int row) = 0;
  virtual int getFileCount() const = 0;
  // 0 real/imaginary, 1 magnitude/phase; any other value unchecks both.
  virtual void setPlotComponentType(int type) = 0;
  virtual void setXAxisLogScale(bool log) = 0;
  virtual void setYAxisLogScale(bool log) = 0;
  virtual void setFrequencyUnit(int unit) = 0;
};
