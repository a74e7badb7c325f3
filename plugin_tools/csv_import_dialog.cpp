/*
 * Fills the dialog from AppSettings, keeps its OK button in step with the choice, and writes the
 * choice back when it is confirmed. The constructor gives the radio buttons their ids, checks the
 * stored ones and connects the change signals to onValuesChange(), which enables OK by isValid().
 * The get functions read the live widgets, while the members behind the header's result accessors
 * change only in accept(), so a cancelled dialog leaves both them and the settings untouched.
 */
#include "plugin_tools/csv_import_dialog.h"

#include "ui_csv_import_dialog.h"

#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

const char kXDataFirstColumnKey[] = "common/x_data_first_column_checked";
const char kDelimiterIdKey[] = "common/delimiter_checked_radio_id";
const char kDelimiterCustomKey[] = "common/delimiter_custom_value";
const char kEnclosureIdKey[] = "common/enclosure_checked_radio_id";
const char kEnclosureCustomKey[] = "common/enclosure_custom_value";

// These numbers are written to the settings as the checked id, so renumbering them would change
// the meaning of stored choices. Id 0 is also the fallback of checkStoredButton().
enum DelimiterId { kComma = 0, kSemicolon = 1, kTab = 2, kSpace = 3, kDelimiterOther = 4 };
enum EnclosureId { kDoubleQuote = 0, kSingleQuote = 1, kEnclosureOther = 2 };

// Values read back from the file are texts: only "true" or a non-zero number count as true.
bool storedBool(const char* key) {
  if (!AppSettings::valueExists(key))
    return false;
  const QVariant value = AppSettings::getValue(key);
  if (value.type() == QVariant::Bool)
    return value.toBool();
  const QString text = value.toString().trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  bool ok = false;
  const double number = text.toDouble(&ok);
  // A text that is no number fails here: "1" gives true, "0.0" and "yes" give false.
  return ok && number != 0.0;
}

QString storedText(const char* key) {
  return AppSettings::valueExists(key) ? AppSettings::getValue(key).toString() : QString();
}

// Checks the button with the stored id; an id that names no button of the group (a
// hand-edited settings file) checks id 0.
void checkStoredButton(QButtonGroup* group, const char* key) {
  // The group must have its ids already: a missing key reads as 0 and finds a button only after
  // setId() has given that id out.
  QAbstractButton* button = group->button(AppSettings::getIntValue(key, 0));
  if (button == nullptr)
    button = group->button(0);
  button->setChecked(true);
}

// One printable ASCII character other than the backslash; empty while editing.
QValidator* createOneCharacterValidator(QObject* parent) {
  // The class is two ranges, space to "[" and "]" to "~", which leaves out just the backslash
  // between them. A tab lies outside both and is chosen by its own radio button.
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[ -\\[\\]-~]$")),
                                         parent);
}

// An empty text gives a NUL, which isValid() has to rule out by looking at the field itself.
char firstByte(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  return bytes.isEmpty() ? '\0' : bytes.at(0);
}

}  // namespace

CsvImportDialog::CsvImportDialog(const QString& file_path, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui_(new CsvImportDialogForm()) {
  ui_->setupUi(this);
  applyDpiScaling(this);

  if (!file_path.isEmpty()) {
    ui_->filename_label->setElideMode(Qt::ElideMiddle);
    ui_->filename_label->setText(ui_->filename_label->text().arg(QFileInfo(file_path).fileName()));
    // The label may show a shortened name, so the full path stays reachable as a tooltip.
    ui_->filename_label->setToolTip(QDir::toNativeSeparators(file_path));
    QFont font = ui_->filename_label->font();
    font.setBold(true);
    ui_->filename_label->setFont(font);
  } else {
    ui_->filename_container->hide();
  }
  // Only hidden: its buttons are still filled, read by getTextEnclosure() and compared with the
  // delimiter in isValid().
  ui_->enclosure_groupbox->hide();

  const bool first_column = storedBool(kXDataFirstColumnKey);
  ui_->x_data_first_column_only_radio->setChecked(first_column);
  ui_->x_data_repeated_radio->setChecked(!first_column);
  connect(ui_->x_data_first_column_only_radio, &QRadioButton::toggled, this,
          &CsvImportDialog::onValuesChange);

  QButtonGroup* delimiters = ui_->column_delimiter_buttongroup;
  delimiters->setId(ui_->delimiter_comma_radio, kComma);
  delimiters->setId(ui_->delimiter_semicolon_radio, kSemicolon);
  delimiters->setId(ui_->delimiter_tab_radio, kTab);
  delimiters->setId(ui_->delimiter_space_radio, kSpace);
  delimiters->setId(ui_->delimiter_other_radio, kDelimiterOther);
  checkStoredButton(delimiters, kDelimiterIdKey);
  // buttonClicked comes from the user's clicks and not from setChecked(), so restoring the stored
  // button above triggers nothing; the call at the end of the constructor sets the first state of
  // OK.
  connect(delimiters, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
          &CsvImportDialog::onValuesChange);
  ui_->delimiter_other_lineedit->setText(storedText(kDelimiterCustomKey));
  ui_->delimiter_other_lineedit->setValidator(createOneCharacterValidator(this));
  connect(ui_->delimiter_other_lineedit, &QLineEdit::textChanged, this,
          &CsvImportDialog::onValuesChange);

  QButtonGroup* enclosures = ui_->text_enclosure_buttongroup;
  enclosures->setId(ui_->enclosure_double_quote_radio, kDoubleQuote);
  enclosures->setId(ui_->enclosure_single_quote_radio, kSingleQuote);
  enclosures->setId(ui_->enclosure_other_radio, kEnclosureOther);
  checkStoredButton(enclosures, kEnclosureIdKey);
  connect(enclosures, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
          &CsvImportDialog::onValuesChange);
  ui_->enclosure_other_lineedit->setText(storedText(kEnclosureCustomKey));
  ui_->enclosure_other_lineedit->setValidator(createOneCharacterValidator(this));
  connect(ui_->enclosure_other_lineedit, &QLineEdit::textChanged, this,
          &CsvImportDialog::onValuesChange);

  connect(ui_->dialog_button_box, &QDialogButtonBox::accepted, this, &CsvImportDialog::accept);
  onValuesChange();
  // The layout's minimum size bounds this, so the dialog opens as small as its visible contents
  // allow.
  resize(1, 1);
}

// Defined here because the unique_ptr needs the complete form class, which the header only
// declares.
CsvImportDialog::~CsvImportDialog() = default;

char CsvImportDialog::getColumnDelimiter() const {
  switch (ui_->column_delimiter_buttongroup->checkedId()) {
    case kSemicolon:
      return ';';
    case kTab:
      return '\t';
    case kSpace:
      return ' ';
    case kDelimiterOther:
      return firstByte(ui_->delimiter_other_lineedit->text());
    // Covers the comma and also a group with no checked button, whose id is -1.
    default:
      return ',';
  }
}

char CsvImportDialog::getTextEnclosure() const {
  switch (ui_->text_enclosure_buttongroup->checkedId()) {
    case kSingleQuote:
      return '\'';
    case kEnclosureOther:
      return firstByte(ui_->enclosure_other_lineedit->text());
    default:
      return '"';
  }
}

// The checks on empty fields are needed besides the comparison: an empty "other" delimiter gives a
// NUL, which differs from a double quote and would pass. A double quote typed as delimiter against
// the default enclosure fails at the comparison.
bool CsvImportDialog::isValid() const {
  if (getColumnDelimiter() == getTextEnclosure())
    return false;
  if (ui_->column_delimiter_buttongroup->checkedButton() == ui_->delimiter_other_radio &&
      ui_->delimiter_other_lineedit->text().isEmpty())
    return false;
  if (ui_->text_enclosure_buttongroup->checkedButton() == ui_->enclosure_other_radio &&
      ui_->enclosure_other_lineedit->text().isEmpty())
    return false;
  return true;
}

void CsvImportDialog::onValuesChange() {
  if (QPushButton* ok = ui_->dialog_button_box->button(QDialogButtonBox::Ok))
    ok->setEnabled(isValid());
}

void CsvImportDialog::accept() {
  // Reached with an invalid choice only when something other than the disabled OK button calls
  // accept(); the dialog then stays open and nothing is stored.
  if (!PELZO_SOFT_ASSERT(isValid()))
    return;
  // The results are set before QDialog::accept(), so they are ready when exec() returns or a slot
  // on accepted() runs.
  x_data_repeated_ = !ui_->x_data_first_column_only_radio->isChecked();
  column_delimiter_ = getColumnDelimiter();
  text_enclosure_ = getTextEnclosure();
  AppSettings::setValue(kXDataFirstColumnKey, ui_->x_data_first_column_only_radio->isChecked());
  AppSettings::setValue(kDelimiterIdKey, ui_->column_delimiter_buttongroup->checkedId());
  // Stored even when "other" is not the checked button, so the typed character is there again the
  // next time.
  AppSettings::setValue(kDelimiterCustomKey, ui_->delimiter_other_lineedit->text());
  AppSettings::setValue(kEnclosureIdKey, ui_->text_enclosure_buttongroup->checkedId());
  AppSettings::setValue(kEnclosureCustomKey, ui_->enclosure_other_lineedit->text());
  QDialog::accept();
}
