#pragma once
// What every plot tool offers other tools: it takes the plot data they hand over through its
// public action, and lets a caller that fills it (the plot-information import, a tool
// restoring its state) set the file selection, the component type, the axis scales and the
// frequency unit. The setters change widgets or state only; the caller re-renders when it
// needs to. Each tool type has its own interface below this one, so that a menu that hands
// data to one type never lists the other.

#include "ide/public/tool_base.h"
#include "plugins/common_plot/public/component_plot_data.h"

#include <QString>

class PlotToolInterface : public ToolBase {
  Q_OBJECT
 public:
  // Shows the data as the new last, selected file; null data or an action other than 0 is
  // refused with a soft assertion and shows nothing.
  virtual void handlePublicAction(int action, ComponentPlotDataPtr plot_data) = 0;
  // Appends the data to the file list; with check, data bound to a network must pass the
  // tool's input check. Returns the reason of a refusal, else an empty text.
  virtual QString addPlotData(ComponentPlotDataPtr plot_data, bool check) = 0;
  // Makes the file row current (nothing for a row the list does not have).
  virtual void selectFile(int row) = 0;
  virtual int getFileCount() const = 0;
  // A component type the tool offers (see the tool type's interface).
  virtual void setPlotComponentType(int type) = 0;
  virtual void setXAxisLogScale(bool log) = 0;
  virtual void setYAxisLogScale(bool log) = 0;
  // A FrequencyUnit code (0 Hz .. 3 GHz).
  virtual void setFrequencyUnit(int unit) = 0;
};
