// The "Define De-Embedding" page: one row per port (or differential port) on each side of the
// DUT, each choosing the fixture at that port and whether it is flipped, and the port
// information the de-embedding settings take from those rows.
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>

bool SmartFixtureDeembeddingTool::structureRowsAreDifferential() const {
  return ui_->dut_4_fixture_4_radiobutton->isChecked() ||
         ui_->dut_8_fixture_4_radiobutton->isChecked() ||
         ui_->dut_12_fixture_4_radiobutton->isChecked();
}

int SmartFixtureDeembeddingTool::structureRowsPerSide() const {
  if (!total_block_info_.hasBlock())
    return 0;
  const int rows = total_block_info_.block->getNumPorts() / 2;
  return structureRowsAreDifferential() ? rows / 2 : rows;
}

void SmartFixtureDeembeddingTool::fillFixtureCombo(QComboBox* comboBox, bool left) {
  comboBox->clear();
  comboBox->addItem(tr("Port"), -1);
  for (int i = 0; i < fixtures_1x_.size(); ++i) comboBox->addItem(fixtures_1x_[i].name_, i);
  if (fixtures_1x_.isEmpty())
    return;
  // Extraction adds a left and a right half in turn: left ports take the first fixture,
  // right ports the second.
  comboBox->setCurrentIndex(comboBox->findData(!left && fixtures_1x_.size() > 1 ? 1 : 0));
}

void SmartFixtureDeembeddingTool::prepareStructureTab() {
  if (!total_block_info_.hasBlock())
    return;
  const int rows = structureRowsPerSide();
  // The prefixes are not translated, the combo's "Port" entry is.
  const QString prefix =
      structureRowsAreDifferential() ? QStringLiteral("Diff. Port") : QStringLiteral("Port");
  for (int i = 0; i < fixture_index_checkboxes_.size(); ++i)
    fixture_index_checkboxes_[i]->setVisible(i < 2 * rows);
  const bool sequential = ui_->total_block_port_definition_combo->currentIndex() == 1;
  const auto labelText = [&](int row, bool left) {
    const int number = sequential ? (left ? row + 1 : rows + row + 1) : 2 * row + (left ? 1 : 2);
    return prefix + QLatin1Char(' ') + QString::number(number);
  };
  for (int j = 0; j < structure_port_rows_.size(); ++j) {
    const StructurePortRow& row = structure_port_rows_[j];
    const bool shown = j < rows;
    for (QWidget* widget :
         std::initializer_list<QWidget*>{row.left_combo, row.right_combo, row.left_flipped,
                                         row.right_flipped, row.left_label, row.right_label})
      widget->setVisible(shown);
    if (!shown)
      continue;
    fillFixtureCombo(row.left_combo, true);
    fillFixtureCombo(row.right_combo, false);
    row.left_label->setText(labelText(j, true));
    row.right_label->setText(labelText(j, false));
  }
  QWidget* left = ui_->left_structure_widget;
  QWidget* right = ui_->right_structure_widget;
  for (int j = structure_port_rows_.size(); j < rows; ++j) {
    StructurePortRow row;
    row.left_flipped = new QCheckBox(QStringLiteral("Flipped"), left);
    ui_->left_layout->addWidget(row.left_flipped, j, 0);
    row.left_combo = new QComboBox(left);
    fillFixtureCombo(row.left_combo, true);
    ui_->left_layout->addWidget(row.left_combo, j, 1);
    row.left_label = new QLabel(labelText(j, true), left);
    row.left_label->setStyleSheet(QStringLiteral(
        "border-style: solid;border-top-width: 2px;border-bottom-width: 2px;border-color:  "
        "rgb(0, 0, 0);"));
    ui_->left_layout->addWidget(row.left_label, j, 2);
    row.right_flipped = new QCheckBox(QStringLiteral("Flipped"), right);
    row.right_flipped->setChecked(true);
    ui_->right_layout->addWidget(row.right_flipped, j, 2);
    row.right_combo = new QComboBox(right);
    fillFixtureCombo(row.right_combo, false);
    ui_->right_layout->addWidget(row.right_combo, j, 1);
    row.right_label = new QLabel(labelText(j, false), right);
    row.right_label->setStyleSheet(QStringLiteral(
        "border-style: solid;border-top-width: 2px;border-bottom-width: 2px;border-color: "
        "rgb(0, 0, 0);"));
    ui_->right_layout->addWidget(row.right_label, j, 0);
    structure_port_rows_.append(row);
  }
}

QSet<int> SmartFixtureDeembeddingTool::collectStructurePortInfos() {
  QSet<int> used;
  total_port_infos_.clear();
  const int rows = structureRowsPerSide();
  for (int j = 0; j < rows && j < structure_port_rows_.size(); ++j) {
    const StructurePortRow& row = structure_port_rows_[j];
    const int left = row.left_combo->currentData().toInt();
    const int right = row.right_combo->currentData().toInt();
    total_port_infos_.append(
        Core::SmartTotalStructurePortInfo(j, left, row.left_flipped->isChecked()));
    total_port_infos_.append(
        Core::SmartTotalStructurePortInfo(rows + j, right, row.right_flipped->isChecked()));
    used.insert(left);
    used.insert(right);
  }
  return used;
}
