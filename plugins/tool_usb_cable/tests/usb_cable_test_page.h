#pragma once
// The USB cable page for tests: the plugin initialised once, a tool from the registry with its
// page built, and the helpers that reach the widgets of a file row.

#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_usb_cable/plugin_tool_usb_cable.h"
#include "plugins/tool_usb_cable/usb_cable_tool.h"
#include "plugins/tool_usb_cable/usb_cable_widget.h"
#include "testing/usb_cable/usb_cable_cables.h"
#include "testing/widgets/answered_questions.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QStringList>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

namespace usb_cable_test {

inline PluginToolUsbCable& plugin() {
  static PluginToolUsbCable instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// A new tool with its page; the page is deleted with the tool.
inline QSharedPointer<UsbCableTool> openPage(QPointer<QWidget>& page) {
  plugin();
  auto tool = ToolBase::create("usb_cable").dynamicCast<UsbCableTool>();
  if (tool)
    page = tool->run();
  return tool;
}

template <class W>
W* rowWidget(const UsbCableTool& tool, const char* stem, int file_type) {
  return tool.ui()->input_files_container->findChild<W*>(QString::fromLatin1(stem) +
                                                         QString::number(file_type));
}

// The fifteen files of a cable in `folder` (created), built for the port order.
inline QString writeCable(const QString& folder, const orim_test::UsbCableValues& values,
                          int points, int port_order) {
  QDir().mkpath(folder);
  orim_test::writeUsbCableFiles(
      orim_test::makeUsbCable(values, orim_test::usbCableFrequencies(points), port_order), folder);
  return folder;
}

// "Load All Files From Folder..." answered with the folder.
inline void loadFolder(UsbCableTool& tool, const QString& folder) {
  orim_test::AnsweredQuestions answers;
  answers.answer(orim_test::Answer::directory(folder));
  tool.ui()->load_all_files_button->click();
}

// The titles of the plot's curves in drawing order.
inline QStringList curveTitles(const PlotWidget& plot) {
  QStringList titles;
  for (const PlotCurveEntry& entry : plot.getCurves()) titles << entry.first->title().text();
  return titles;
}

}  // namespace usb_cable_test
