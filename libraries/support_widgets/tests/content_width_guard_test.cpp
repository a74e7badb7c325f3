#include "libraries/support_widgets/content_width_guard.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ContentWidthGuardTest = orim_test::WidgetTest;

// A side panel in a window that would give it little room: guarded, the panel is never
// narrower than its widest row, so it scrolls only up and down; the width follows a row that
// is added later.
TEST_F(ContentWidthGuardTest, APanelKeepsTheWidthOfItsContents) {
  QWidget window;
  auto* outer = new QHBoxLayout(&window);
  auto* central = new QWidget();
  central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  outer->addWidget(central, 1);
  auto* area = new QScrollArea();
  area->setWidgetResizable(true);
  auto* contents = new QWidget();
  auto* rows = new QVBoxLayout(contents);
  for (int i = 0; i < 40; ++i)
    rows->addWidget(new QRadioButton(QStringLiteral("Magnitude / phase %1").arg(i)));
  area->setWidget(contents);
  outer->addWidget(area);
  ContentWidthGuard::keepContentWidth(area);
  ContentWidthGuard::keepContentWidth(area);  // once is enough
  EXPECT_EQ(area->findChildren<ContentWidthGuard*>().size(), 1);

  window.resize(200, 300);
  window.show();
  QCoreApplication::processEvents();
  const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
  EXPECT_GE(area->width(), contents->minimumSizeHint().width() + bar);
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);

  const int before = area->minimumWidth();
  rows->addWidget(
      new QLabel(QStringLiteral("Add ideal 50 ohm Tx-line at the ports with "
                                "electrical length, a much longer row:")));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_GT(area->minimumWidth(), before);
  EXPECT_EQ(area->minimumWidth(), ContentWidthGuard::neededWidth(area));
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
}

}  // namespace
