/*
 * Asks for a project's name and folder and, for a new project, its type and an optional first
 * task. The constructor builds the widgets, fills them from its arguments and stored settings, and
 * connects the signals. From then on edits lead to a check of the folder, whose outcome is kept in
 * location_valid_, and to isValid(), which decides whether OK is enabled. location_ holds the
 * chosen base folder, while the read-only path field shows the folder derived from it. accept()
 * copies the input into members and stores defaults for the next time.
 */
#include "ide/new_project_dialog.h"

#include "ide/public/project_type.h"
#include "ide/public/task_base.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/theme_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

const QString kOpenSavePathKey = QStringLiteral("ide/ide_window/project_open_save_path");
const QString kProjectTypeIndexKey =
    QStringLiteral("ide/new_project_dialog/default_project_type_index");
const QString kTaskTypeIndexKey = QStringLiteral("ide/new_project_dialog/default_task_type_index");

// The stored index, at most the last one of `count` entries.
int rememberedIndex(const QString& key, int count) {
  // With 3 entries and a stored 7 the result is 2. An empty list gives -1 and a negative stored
  // value passes through, so callers raise the result to at least 0.
  return qMin(count - 1, AppSettings::getIntValue(key, 0));
}

}  // namespace

// The first and last characters can't be a blank or a dot, while those between can. One character
// is enough, and the longest name has 1 + 125 + 1 = 127. "a.b" matches; ".ab" and "ab." don't.
// Slashes, colons and the wildcards * and ? aren't in the set.
QString NewProjectDialog::projectNamePattern() {
  return QStringLiteral(
      "[a-zA-Z0-9`!@%^&()_+=;,-](?:[ .a-zA-Z0-9`!@%^&()_+=;,-]{0,125}[a-zA-Z0-9`!@%^&()_+=;,-])?");
}

// The project is read only in SaveProjectAs mode, where its type is shown as fixed text and the
// task form is hidden.
NewProjectDialog::NewProjectDialog(Mode mode, ProjectPtr project, const QString& name,
                                   const QString& location, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), mode_(mode) {
  setupUi();
  applyDpiScaling(this);
  setButtonIcon(ui_.project_directory_choose_button, QStringLiteral("document-open-folder"));

  if (mode_ == SaveProjectAs) {
    setWindowTitle(tr("Save Project As..."));
    ui_.task_form_widget->hide();
    ui_.project_type_combo_box->hide();
    ui_.project_type_value_label->show();
    if (PELZO_SOFT_ASSERT(project))
      ui_.project_type_value_label->setText(project->getProjectType().long_name_);
  } else {
    const QList<ProjectType> types = ProjectType::getAll(true, true);
    for (const ProjectType& type : types)
      ui_.project_type_combo_box->addItem(type.icon_, type.long_name_, type.id_);
    if (!types.isEmpty())
      ui_.project_type_combo_box->setCurrentIndex(
          qMax(0, rememberedIndex(kProjectTypeIndexKey, types.size())));
    // With fewer than two types there is nothing to choose, and the label takes the place of the
    // combo box. The hidden box still holds the type id that onProjectTypeChange() and accept()
    // read.
    const bool choose = types.size() >= 2;
    ui_.project_type_combo_box->setVisible(choose);
    ui_.project_type_value_label->setVisible(!choose);
    if (types.size() == 1)
      ui_.project_type_value_label->setText(types.first().long_name_);
  }

  // The opening name is taken as given; the validator checks what is typed.
  ui_.project_name_line_edit->setText(name);
  // The line edit is the validator's parent and deletes it. An unfinished match such as "ab " can
  // still be typed, which is why the name is trimmed wherever it is used.
  ui_.project_name_line_edit->setValidator(new QRegularExpressionValidator(
      QRegularExpression(projectNamePattern()), ui_.project_name_line_edit));

  QString start = location;
  // A given folder that exists is used as it is. Otherwise the parent of the stored path is tried.
  // Documents serves only when start is still empty, so a given folder that doesn't exist is kept
  // if no stored one replaces it.
  if ((start.isEmpty() || !QDir(start).exists()) && AppSettings::valueExists(kOpenSavePathKey)) {
    const QString stored = AppSettings::getValue(kOpenSavePathKey).toString();
    // cleanPath() drops a trailing slash; without that, path() would return the project folder
    // itself. A stored /work/Filter and /work/Filter/ both give /work, so the next project starts
    // out beside the last one.
    const QString above = QFileInfo(QDir::cleanPath(QDir::fromNativeSeparators(stored))).path();
    if (!stored.isEmpty() && QDir(above).exists())
      start = above;
  }
  if (start.isEmpty())
    start = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
  location_ = QDir::toNativeSeparators(start);

  // Qt calls the slots of a signal in the order they were connected, so updateLocation() runs
  // second and sets OK from the fresh folder check.
  connect(ui_.project_name_line_edit, &QLineEdit::textChanged, this,
          &NewProjectDialog::onValuesChange);
  connect(ui_.project_name_line_edit, &QLineEdit::textChanged, this,
          &NewProjectDialog::updateLocation);
  connect(ui_.create_directory_checkbox, &QCheckBox::toggled, this,
          &NewProjectDialog::updateLocation);
  connect(ui_.project_directory_choose_button, &QPushButton::clicked, this,
          &NewProjectDialog::onChooseDirectoryClicked);

  if (mode_ == NewProject) {
    connect(ui_.project_type_combo_box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NewProjectDialog::onProjectTypeChange);
    connect(ui_.task_name_line_edit, &QLineEdit::textChanged, this,
            &NewProjectDialog::onValuesChange);
    // Fills the task list for the preselected type. This has to come before the stored task index
    // is applied, because filling resets the selection to the first entry.
    onProjectTypeChange();
    const int task_types = ui_.add_initial_task_combo_box->count();
    if (task_types > 0)
      ui_.add_initial_task_combo_box->setCurrentIndex(
          qMax(0, rememberedIndex(kTaskTypeIndexKey, task_types)));
    onTaskTypeChange();
    // Connected last, so filling the list and restoring the index don't trigger it; the direct
    // call above has set up the task name once.
    connect(ui_.add_initial_task_combo_box, QOverload<int>::of(&QComboBox::currentIndexChanged),
            this, &NewProjectDialog::onTaskTypeChange);
  }

  // The name was set before the connections existed, so the first folder check has to be started
  // by hand.
  updateLocation();
  ui_.button_box->button(QDialogButtonBox::Ok)->setEnabled(isValid());
  resize(minimumSizeHint());
}

NewProjectDialog::~NewProjectDialog() = default;

void NewProjectDialog::setupUi() {
  // A reference, so the assignments below land in the ui_ member. The widgets belong to their Qt
  // parents, and ui_ only points at them.
  Form& f = ui_;
  setObjectName(QStringLiteral("NewProjectDialog"));
  setModal(true);
  resize(886, 603);
  setWindowTitle(tr("New Project"));
  auto* layout = new QVBoxLayout(this);

  f.project_form_widget = new QWidget(this);
  f.project_form_widget->setObjectName(QStringLiteral("project_form_widget"));
  f.project_form_widget->setStyleSheet(QStringLiteral("QLineEdit { min-width: 14em; }"));
  auto* project_outer = new QVBoxLayout(f.project_form_widget);
  project_outer->setContentsMargins(0, 0, 0, 0);
  f.project_form_groupbox = new QGroupBox(tr("Project"), f.project_form_widget);
  f.project_form_groupbox->setObjectName(QStringLiteral("project_form_groupbox"));
  auto* project_form = new QFormLayout(f.project_form_groupbox);
  project_form->setObjectName(QStringLiteral("project_form_layout"));
  project_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  project_form->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  project_outer->addWidget(f.project_form_groupbox);

  f.project_type_label = new QLabel(tr("Project T&ype:"), f.project_form_groupbox);
  f.project_type_label->setObjectName(QStringLiteral("project_type_label"));
  auto* type_row = new QHBoxLayout();
  type_row->setSpacing(0);
  type_row->setContentsMargins(0, 0, 0, 0);
  f.project_type_value_label =
      new QLabel(tr("fixed project type name placeholder"), f.project_form_groupbox);
  f.project_type_value_label->setObjectName(QStringLiteral("project_type_value_label"));
  f.project_type_combo_box = new QComboBox(f.project_form_groupbox);
  f.project_type_combo_box->setObjectName(QStringLiteral("project_type_combo_box"));
  type_row->addWidget(f.project_type_value_label);
  type_row->addWidget(f.project_type_combo_box);
  f.project_type_label->setBuddy(f.project_type_combo_box);
  project_form->addRow(f.project_type_label, type_row);

  f.projectNameLabel = new QLabel(tr("Project &Name:"), f.project_form_groupbox);
  f.projectNameLabel->setObjectName(QStringLiteral("projectNameLabel"));
  f.project_name_line_edit = new QLineEdit(f.project_form_groupbox);
  f.project_name_line_edit->setObjectName(QStringLiteral("project_name_line_edit"));
  f.project_name_line_edit->setToolTip(tr("Please only use characters suitable for filenames."));
  f.projectNameLabel->setBuddy(f.project_name_line_edit);
  project_form->addRow(f.projectNameLabel, f.project_name_line_edit);

  f.projectDirectoryLabel = new QLabel(tr("Pro&ject Location:"), f.project_form_groupbox);
  f.projectDirectoryLabel->setObjectName(QStringLiteral("projectDirectoryLabel"));
  auto* directory_row = new QHBoxLayout();
  f.project_directory_line_edit = new QLineEdit(f.project_form_groupbox);
  f.project_directory_line_edit->setObjectName(QStringLiteral("project_directory_line_edit"));
  // accept() reads the folder back from this field, so it must stay read-only: typed text would
  // skip the check in updateLocation().
  f.project_directory_line_edit->setReadOnly(true);
  f.project_directory_choose_button = new QPushButton(f.project_form_groupbox);
  f.project_directory_choose_button->setObjectName(
      QStringLiteral("project_directory_choose_button"));
  directory_row->addWidget(f.project_directory_line_edit);
  directory_row->addWidget(f.project_directory_choose_button);
  f.projectDirectoryLabel->setBuddy(f.project_directory_line_edit);
  project_form->addRow(f.projectDirectoryLabel, directory_row);

  f.create_directory_checkbox =
      new QCheckBox(tr("Create &directory for project"), f.project_form_groupbox);
  f.create_directory_checkbox->setObjectName(QStringLiteral("create_directory_checkbox"));
  f.create_directory_checkbox->setChecked(true);
  f.create_directory_checkbox->setToolTip(
      tr("Create a directory with project name in chosen project location"));
  project_form->addRow(QString(), f.create_directory_checkbox);

  // An empty row label keeps the error text in the field column, under the path and the checkbox.
  f.Label = new QLabel(f.project_form_groupbox);
  f.Label->setObjectName(QStringLiteral("Label"));
  f.project_directory_error_label = new QLabel(f.project_form_groupbox);
  f.project_directory_error_label->setObjectName(QStringLiteral("project_directory_error_label"));
  f.project_directory_error_label->setStyleSheet(QStringLiteral("color: rgb(206, 42, 42);"));
  project_form->addRow(f.Label, f.project_directory_error_label);
  layout->addWidget(f.project_form_widget);

  f.task_form_widget = new QWidget(this);
  f.task_form_widget->setObjectName(QStringLiteral("task_form_widget"));
  auto* task_outer = new QVBoxLayout(f.task_form_widget);
  task_outer->setContentsMargins(0, 0, 0, 0);
  f.task_form_groupbox = new QGroupBox(tr("Add Initial Task"), f.task_form_widget);
  f.task_form_groupbox->setObjectName(QStringLiteral("task_form_groupbox"));
  auto* task_form = new QFormLayout(f.task_form_groupbox);
  task_form->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  task_outer->addWidget(f.task_form_groupbox);
  f.addInitialTaskLabel = new QLabel(tr("&Task Type:"), f.task_form_groupbox);
  f.addInitialTaskLabel->setObjectName(QStringLiteral("addInitialTaskLabel"));
  f.add_initial_task_combo_box = new QComboBox(f.task_form_groupbox);
  f.add_initial_task_combo_box->setObjectName(QStringLiteral("add_initial_task_combo_box"));
  f.addInitialTaskLabel->setBuddy(f.add_initial_task_combo_box);
  task_form->addRow(f.addInitialTaskLabel, f.add_initial_task_combo_box);
  f.taskNameLabel = new QLabel(tr("T&ask Name:"), f.task_form_groupbox);
  f.taskNameLabel->setObjectName(QStringLiteral("taskNameLabel"));
  f.task_name_line_edit = new QLineEdit(f.task_form_groupbox);
  f.task_name_line_edit->setObjectName(QStringLiteral("task_name_line_edit"));
  f.taskNameLabel->setBuddy(f.task_name_line_edit);
  task_form->addRow(f.taskNameLabel, f.task_name_line_edit);
  layout->addWidget(f.task_form_widget);

  layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
  f.button_box =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  f.button_box->setObjectName(QStringLiteral("button_box"));
  layout->addWidget(f.button_box);
  connect(f.button_box, &QDialogButtonBox::accepted, this, &NewProjectDialog::accept);
  connect(f.button_box, &QDialogButtonBox::rejected, this, &NewProjectDialog::reject);

  setTabOrder(f.project_type_combo_box, f.project_name_line_edit);
  setTabOrder(f.project_name_line_edit, f.project_directory_line_edit);
  setTabOrder(f.project_directory_line_edit, f.project_directory_choose_button);
  setTabOrder(f.project_directory_choose_button, f.create_directory_checkbox);
  setTabOrder(f.create_directory_checkbox, f.add_initial_task_combo_box);
  setTabOrder(f.add_initial_task_combo_box, f.task_name_line_edit);
  setTabOrder(f.task_name_line_edit, f.button_box);
}

// Reads location_valid_ instead of looking at the disk, so updateLocation() must have run after
// the last change of name, folder or checkbox.
bool NewProjectDialog::isValid() const {
  if (ui_.project_name_line_edit->text().trimmed().isEmpty() || !location_valid_)
    return false;
  if (mode_ != NewProject)
    return true;
  const QString task_type = ui_.add_initial_task_combo_box->currentData().toString();
  // "No task" carries an empty id and needs no task name; with a real task type, a name made of
  // blanks alone is refused.
  return task_type.isEmpty() || !ui_.task_name_line_edit->text().trimmed().isEmpty();
}

// Enough for the task name, which has no effect on the folder: it refreshes OK without touching
// the disk.
void NewProjectDialog::onValuesChange() {
  ui_.button_box->button(QDialogButtonBox::Ok)->setEnabled(isValid());
}

// Derives the project folder from location_ and checks it against the disk. With the checkbox on,
// /work and Filter give /work/Filter, which must not exist while /work must. With it off, /work
// itself is the project folder and must not hold a project file.
void NewProjectDialog::updateLocation() {
  location_valid_ = true;
  QString error;
  QString project_dir = location_;
  // Trimmed as on OK, so that the folder checked is the folder used.
  const QString name = ui_.project_name_line_edit->text().trimmed();

  if (ui_.create_directory_checkbox->isChecked()) {
    project_dir = location_ + QDir::separator() + name;
    if (QDir(project_dir).exists())
      error = tr("The project directory already exists.");
    else if (!QDir(location_).exists())
      error = tr("The parent directory doesn't exist.");
  } else if (!name.isEmpty()) {
    // The patterns cover the extension of each type in the list, not only the selected one. Hidden
    // entries and folders with a matching name count too.
    QStringList filters;
    for (const ProjectType& type : ProjectType::getAll(false, false))
      filters << QStringLiteral("*.") + type.file_extension_;
    const QDir dir(location_);
    if (dir.exists() &&
        !dir.entryList(filters, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
      error = tr("The specified location already contains a project.");
  }

  if (!error.isEmpty())
    location_valid_ = false;
  ui_.project_directory_line_edit->setText(project_dir);
  ui_.project_directory_error_label->setText(error);
  ui_.button_box->button(QDialogButtonBox::Ok)->setEnabled(isValid());
}

// Rebuilds the task list for the selected project type, which drops the earlier task choice. Once
// the constructor has connected the task list's signal, refilling also fires onTaskTypeChange(),
// so the task name follows.
void NewProjectDialog::onProjectTypeChange() {
  QComboBox* tasks = ui_.add_initial_task_combo_box;
  tasks->clear();
  tasks->addItem(createMultiIcon(QStringLiteral("ide_icons:"), QStringLiteral("page-simple")),
                 tr("No task"), QString());
  const ProjectType type = ProjectType::get(ui_.project_type_combo_box->currentData().toString());
  for (const TaskBasePtr& prototype : type.getTaskTypes())
    tasks->addItem(prototype->getTypeIcon(), prototype->getTypeDisplayName(true, true),
                   prototype->getTaskType());
  tasks->setCurrentIndex(0);
}

// Creates a temporary task just to learn its default name, which replaces a name the user has
// typed. An empty id, or a type for which create() gives no task, disables and clears the field.
void NewProjectDialog::onTaskTypeChange() {
  const QString task_type = ui_.add_initial_task_combo_box->currentData().toString();
  const TaskBasePtr task =
      task_type.isEmpty() ? TaskBasePtr() : TaskBase::create(task_type, nullptr);
  ui_.task_name_line_edit->setEnabled(bool(task));
  if (task)
    ui_.task_name_line_edit->setText(task->getTypeDisplayName(false, true));
  else
    ui_.task_name_line_edit->clear();
  ui_.button_box->button(QDialogButtonBox::Ok)->setEnabled(isValid());
}

void NewProjectDialog::onChooseDirectoryClicked() {
  const QString title = ui_.create_directory_checkbox->isChecked()
                            ? tr("Choose Project Directory Location")
                            : tr("Choose Project Directory");
  const QString chosen = modalQuestions().getExistingDirectory(
      this, title, location_, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  if (chosen.isEmpty())
    return;
  // location_ is kept in native form, as in the constructor, because updateLocation() joins it to
  // the name with QDir::separator().
  location_ = QDir::toNativeSeparators(chosen);
  updateLocation();
}

void NewProjectDialog::accept() {
  if (!PELZO_SOFT_ASSERT(isValid()))
    return;
  project_name_ = ui_.project_name_line_edit->text().trimmed();
  // The folder the location check saw; a chosen folder may end in a blank.
  project_dir_ = ui_.project_directory_line_edit->text();
  create_directory_ = ui_.create_directory_checkbox->isChecked();
  AppSettings::setValue(kOpenSavePathKey, project_dir_);

  if (mode_ == NewProject) {
    // Positions are stored, not ids, so after a change in the lists they can point at another
    // entry; rememberedIndex() only keeps them from running past the end. SaveProjectAs leaves
    // both settings untouched.
    AppSettings::setValue(kProjectTypeIndexKey, ui_.project_type_combo_box->currentIndex());
    AppSettings::setValue(kTaskTypeIndexKey, ui_.add_initial_task_combo_box->currentIndex());
    const QString project_type_name = ui_.project_type_combo_box->currentData().toString();
    PELZO_SOFT_ASSERT(!project_type_name.isEmpty());
    project_type_id_ = project_type_name;
    task_type_id_ = ui_.add_initial_task_combo_box->currentData().toString();
    // Without a task, task_name_ keeps its earlier value, so look at task_type_id_ first.
    if (!task_type_id_.isEmpty())
      task_name_ = ui_.task_name_line_edit->text().trimmed();
  }
  // Comes last because it ends the dialog, after which the caller may read the members filled
  // above.
  QDialog::accept();
}
