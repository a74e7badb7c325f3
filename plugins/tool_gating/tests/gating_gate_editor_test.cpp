// The gate list and the editor of the selected gate, on time parameters from the real solver
// (the example coupled pair, a time window of 20 ns: the slider's full scale is its half).
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_gating/tests/gating_tool_run_fixture.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "testing/event_loop.h"

#include <gtest/gtest.h>

namespace {

class GatingGateEditorTest : public gating_test::GatingToolRunTest {
 protected:
  QStandardItemModel* model() const { return tool_->gatesModel(); }
  QString cell(int row, int column) const { return model()->item(row, column)->text(); }
  const Core::GatingSingleGate& gate(int index) const {
    return tool_->settings()->gates_.at(index);
  }
  void typeSpan(const QString& start, const QString& stop) {
    ui()->gate_start_lineedit->setText(start);
    emit ui()->gate_start_lineedit->editingFinished();
    ui()->gate_stop_lineedit->setText(stop);
    emit ui()->gate_stop_lineedit->editingFinished();
  }
  void selectRow(int row) { ui()->gates_tableview->selectRow(row); }
};

TEST_F(GatingGateEditorTest, AddEditAndDragAGate) {
  timeParametersOf("coupled_pair.s4p");
  const std::vector<double>& t = tool_->originalTimePn()->getMatrix().getTimePoints();
  // A window of 20 ns: 498 samples 40.16 ps apart, so the slider's full scale is 9.98 ns.
  ASSERT_NEAR(t.back() * 1e9, 20.0, 0.05);
  const double full_scale = t.back() * 1e9 / 2;
  auto at = [full_scale](double ns) { return qRound(ns / full_scale * 10000); };
  const PortNetworkPtr gated_before = tool_->gatedTimePn();
  ASSERT_TRUE(gated_before);

  ui()->gate_add_button->click();
  ASSERT_EQ(model()->rowCount(), 1);
  EXPECT_EQ(model()->verticalHeaderItem(0)->text(), "Gate 1");
  EXPECT_EQ(cell(0, 0), "Rectangular");
  EXPECT_EQ(cell(0, 1), "0.000, 10.000");
  EXPECT_EQ(cell(0, 2), "Bandpass");
  EXPECT_EQ(cell(0, 3), "None");
  EXPECT_EQ(tool_->getSelectedGateIndex(), 0);
  EXPECT_EQ(ui()->gate_params_stackedwidget->currentWidget(), ui()->gate_params_params_page);
  EXPECT_EQ(ui()->gate_params_groupbox->title(), "Gate 1 Parameters");
  EXPECT_EQ(tool_->gatedTimePn(), gated_before);  // a new gate affects nothing

  QSignalSpy changes(tool_.data(), &GatingTool::gatesChanged);
  typeSpan("2.5", "7.5");
  SpanSlider* slider = ui()->gate_params_slider;
  EXPECT_EQ(slider->lowerValue(), at(2.5));
  EXPECT_EQ(slider->upperValue(), at(7.5));
  EXPECT_EQ(cell(0, 1), "2.500, 7.500");
  EXPECT_EQ(gate(0).start_, 2.5);
  EXPECT_EQ(gate(0).stop_, 7.5);
  EXPECT_EQ(changes.count(), 2);

  // Dragging the upper handle shows its place in the stop field; the gate takes it on release.
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  // The time fields show a time of the window whole, also on a narrow page.
  for (QLineEdit* edit : {ui()->gate_start_lineedit, ui()->gate_stop_lineedit})
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance("-00000.000"));
  const QPoint from = slider->handleRect(true).center();
  const QPoint to = from - QPoint(slider->width() / 4, 0);
  QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(slider, &move);
  const int position = slider->upperPosition();
  ASSERT_LT(position, at(7.5));
  const QString shown = QString::number(position / 10000.0 * full_scale, 'f', 3);
  EXPECT_EQ(ui()->gate_stop_lineedit->text(), shown);
  EXPECT_EQ(gate(0).stop_, 7.5);
  QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(ui()->gate_stop_lineedit->text(), shown);
  EXPECT_DOUBLE_EQ(gate(0).stop_, shown.toDouble());
  EXPECT_EQ(cell(0, 1), "2.500, " + shown);
  EXPECT_EQ(changes.count(), 3);

  // Every element, then all but one.
  tool_->gateComponentsPicker()->onSelectAllComponentsClicked();
  EXPECT_TRUE(gate(0).all_affected_);
  EXPECT_EQ(gate(0).affected_components_.size(), 16);
  EXPECT_EQ(cell(0, 3), "All");
  tool_->gateComponentsPicker()->setButtonChecked(0, 0, 0, false);
  EXPECT_FALSE(gate(0).all_affected_);
  EXPECT_EQ(gate(0).affected_components_.size(), 15);
  EXPECT_TRUE(cell(0, 3).startsWith("T12, T13, T14, T21, ")) << cell(0, 3).toStdString();
  EXPECT_FALSE(cell(0, 3).contains("T11"));

  // Selecting the gate again loads it into the editor without writing it back.
  ui()->gate_add_button->click();
  selectRow(0);
  EXPECT_EQ(ui()->gate_start_lineedit->text(), "2.500");
  EXPECT_EQ(slider->lowerValue(), at(2.5));
  EXPECT_EQ(tool_->gateComponentsPicker()->getCheckedComponents(0).size(), 15);
  EXPECT_EQ(gate(0).affected_components_.size(), 15);

  // A notch through the mode buttons.
  ui()->gate_mode_notch_radio->click();
  EXPECT_FALSE(gate(0).inside_);
  EXPECT_EQ(cell(0, 2), "Notch");
  ui()->window_func_combo->setCurrentIndex(ui()->window_func_combo->findData(0));
  EXPECT_EQ(gate(0).window_function_, GatingWindowHanning);
  EXPECT_EQ(cell(0, 0), "Hanning");

  // A new input rebuilds the element buttons without rewriting the gate.
  QSignalSpy later_changes(tool_.data(), &GatingTool::gatesChanged);
  tool_->dockPanel()->setInputPortNetwork(gating_test::loadExample("matched_line.s2p"));
  EXPECT_EQ(gate(0).affected_components_.size(), 15);
  EXPECT_EQ(later_changes.count(), 0);
  EXPECT_FALSE(tool_->originalTimePn());
}

TEST_F(GatingGateEditorTest, RemoveMoveAndInvalidGates) {
  timeParametersOf("coupled_pair.s4p");
  for (int i = 0; i < 3; ++i) ui()->gate_add_button->click();
  for (int i = 0; i < 3; ++i) {
    selectRow(i);
    typeSpan(QString::number(i + 1), "9");
  }
  ASSERT_TRUE(calculateS());
  ASSERT_TRUE(tool_->gatedFreqPn());

  QSignalSpy changes(tool_.data(), &GatingTool::gatesChanged);
  selectRow(1);
  EXPECT_TRUE(ui()->gate_move_up_button->isEnabled());
  EXPECT_TRUE(ui()->gate_move_down_button->isEnabled());
  ui()->gate_move_up_button->click();
  EXPECT_EQ(gate(0).start_, 2.0);
  EXPECT_EQ(gate(1).start_, 1.0);
  EXPECT_EQ(tool_->getSelectedGateIndex(), 0);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_FALSE(tool_->gatedFreqPn());
  EXPECT_FALSE(ui()->export_sparams_button->isEnabled());
  EXPECT_FALSE(ui()->gate_move_up_button->isEnabled());
  ui()->gate_move_down_button->click();
  EXPECT_EQ(gate(0).start_, 1.0);
  EXPECT_EQ(tool_->getSelectedGateIndex(), 1);
  EXPECT_EQ(changes.count(), 2);

  // Removing the last of three rows selects the new last row.
  selectRow(2);
  EXPECT_FALSE(ui()->gate_move_down_button->isEnabled());
  ui()->gate_remove_button->click();
  EXPECT_EQ(model()->rowCount(), 2);
  EXPECT_EQ(tool_->getSelectedGateIndex(), 1);
  EXPECT_EQ(ui()->gate_params_groupbox->title(), "Gate 2 Parameters");
  EXPECT_EQ(changes.count(), 3);

  // A start after the stop is kept as typed; the gating then says why it cannot gate.
  selectRow(0);
  tool_->gateComponentsPicker()->onSelectAllComponentsClicked();
  typeSpan("8", "3");
  EXPECT_EQ(gate(0).start_, 8.0);
  EXPECT_EQ(gate(0).stop_, 3.0);
  EXPECT_TRUE(user_messages_.filter("Start point must be less than stop point.").size() > 0)
      << user_messages_.join('|').toStdString();

  // Times beyond a second, or not finite, are refused in words; the gate and its fields keep
  // their times, the table its short text.
  for (const char* typed : {"1e300", "-2e9", "inf"}) {
    SCOPED_TRACE(typed);
    typeSpan(typed, "4");
    EXPECT_EQ(gate(0).start_, 8.0);
    EXPECT_EQ(gate(0).stop_, 4.0);
    EXPECT_EQ(ui()->gate_start_lineedit->text(), "8.000");
    EXPECT_EQ(cell(0, 1), "8.000, 4.000");
    EXPECT_FALSE(user_messages_.filter(QString(typed) + " is not taken").isEmpty())
        << user_messages_.join('|').toStdString();
  }

  ui()->gate_remove_all_button->click();
  EXPECT_EQ(model()->rowCount(), 0);
  EXPECT_TRUE(tool_->settings()->gates_.isEmpty());
  EXPECT_EQ(ui()->gate_params_stackedwidget->currentWidget(), ui()->gate_params_empty_page);
  EXPECT_FALSE(ui()->gate_remove_all_button->isEnabled());
}

// The page between the tool list and the dock of a 1440 x 900 screen is some 700 pixels wide:
// less than the gate table and the gate editor need side by side (about 800). The page asks
// only for the wider of the two: given less than both need, the editor goes below the table
// and the page does not scroll sideways (it scrolled and cut "Export S-Matrix..."); given room
// for both, it stays beside the table. A gate on 15 of the 16 elements, whose list of names is
// long, does not widen the table: it scrolls within it.
TEST_F(GatingGateEditorTest, ThePageFitsTheWidthItIsGiven) {
  timeParametersOf("coupled_pair.s4p");
  ui()->gate_add_button->click();
  window_->show();
  QCoreApplication::processEvents();
  const int one_gate = ui()->gates_tableview->minimumWidth();
  PortNetworkMatrixWidget* picker = tool_->gateComponentsPicker();
  picker->onSelectAllComponentsClicked();
  picker->setButtonChecked(0, 3, 3, false);
  emit picker->buttonsToggled();
  ASSERT_EQ(gate(0).affected_components_.size(), 15);
  EXPECT_EQ(model()->item(0, 3)->toolTip(), cell(0, 3));
  EXPECT_EQ(ui()->gates_tableview->minimumWidth(), one_gate);

  QWidget* page = tool_->getToolWidget();
  QScrollArea* area = nullptr;
  for (QWidget* w = page->parentWidget(); w != nullptr && area == nullptr; w = w->parentWidget())
    area = qobject_cast<QScrollArea*>(w);
  ASSERT_NE(area, nullptr);
  const QWidget* table = ui()->widget;
  const QWidget* editor = ui()->gate_params_stackedwidget;
  const int both = table->minimumSizeHint().width() + editor->minimumSizeHint().width();
  QCoreApplication::processEvents();
  // What the tab's scroll area holds: the page in a frame of its own.
  const int narrow = area->widget()->minimumSizeHint().width();
  ASSERT_LT(narrow, both);
  for (const int viewport : {narrow, both + 100}) {
    SCOPED_TRACE(viewport);
    // The dock and the scroll bars settle in turn.
    for (int i = 0; i < 4 && area->viewport()->width() != viewport; ++i) {
      window_->resize(window_->width() + viewport - area->viewport()->width(), 900);
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
    }
    ASSERT_EQ(area->viewport()->width(), viewport);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    const QRect t(table->mapTo(page, QPoint()), table->size());
    const QRect e(editor->mapTo(page, QPoint()), editor->size());
    if (viewport == narrow)
      EXPECT_GT(e.top(), t.bottom());  // below
    else
      EXPECT_GT(e.left(), t.right());  // beside
    // Both buttons of the frequency plot are whole on the page.
    for (const QWidget* button : {static_cast<QWidget*>(ui()->calculate_smatrix_button),
                                  static_cast<QWidget*>(ui()->export_sparams_button)})
      EXPECT_LE(button->mapTo(page, QPoint(button->width(), 0)).x(), page->width());
  }
}

}  // namespace
