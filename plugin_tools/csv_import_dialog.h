#pragma once
// The dialog that asks how a CSV file of curves is laid out before a tool reads it: x values
// once in the first column or before every y column, the column delimiter and the text
// enclosure. The choices are remembered under global keys ("common/...") and every later
// dialog starts from the last confirmed one. The enclosure is not shown; it keeps its
// remembered value.
//
// Use: construct with the file's path, exec(), and after acceptance read isXDataRepeated(),
// columnDelimiter() and textEnclosure().

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class CsvImportDialog;
}
using CsvImportDialogForm = Ui::CsvImportDialog;

class CsvImportDialog : public QDialog {
  Q_OBJECT
 public:
  // An empty path hides the file-name area.
  explicit CsvImportDialog(const QString& file_path, QWidget* parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
  ~CsvImportDialog() override;

  // The results of the last acceptance (their defaults before one).
  bool isXDataRepeated() const { return x_data_repeated_; }
  char columnDelimiter() const { return column_delimiter_; }
  char textEnclosure() const { return text_enclosure_; }

  // The characters of the current choice; an "other" choice gives the first byte of its field.
  char getColumnDelimiter() const;
  char getTextEnclosure() const;
  // Whether the current choice can be confirmed: the two characters differ and a chosen
  // "other" field is not empty.
  bool isValid() const;

 public slots:
  void accept() override;
  void onValuesChange();

 private:
  std::unique_ptr<CsvImportDialogForm> ui_;
  bool x_data_repeated_ = true;
  char column_delimiter_ = ',';
  char text_enclosure_ = '"';
};
