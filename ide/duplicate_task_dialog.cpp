/*
 * Copies a task into an open project by writing it to XML and reading it back as a new task. The
 * constructor lists the window's open projects and proposes a name; each change of project or name
 * runs updateValid, which caches a name clash in name_exists_ and enables or disables OK. accept
 * checks again, makes the copy, saves the destination and, if that worked, makes the copy the
 * active task. The project list may be absent, so it is looked up anew at each use.
 */
#include "ide/duplicate_task_dialog.h"

#include "ide/project_list.h"
#include "ide/project_tree_host.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/unique_names.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kWarningShown = QStringLiteral("color: rgb(206, 42, 42);");
const QString kWarningHidden = QStringLiteral("color: transparent;");

QSharedPointer<ProjectList> projectListOf(QMainWindow* window) {
  ProjectTreeHost* host = ProjectTreeHost::of(window);
  return host != nullptr ? host->getProjectList() : QSharedPointer<ProjectList>();
}

}  // namespace

DuplicateTaskDialog::DuplicateTaskDialog(ProjectPtr project, TaskBasePtr task,
                                         QPointer<QMainWindow> window, QWidget* parent,
                                         Qt::WindowFlags flags)
    : QDialog(parent, flags),
      project_(std::move(project)),
      task_(std::move(task)),
      window_(std::move(window)) {
  setupUi();
  applyDpiScaling(this);

  // One entry per name, in name order; of projects with one name the last opened wins.
  QMap<QString, ProjectQPtr> destinations;
  if (const QSharedPointer<ProjectList> list = projectListOf(window_))
    for (const ProjectPtr& open : list->projects())
      destinations.insert(open->getName(), ProjectQPtr(open.data()));
  int source_index = -1;
  for (auto it = destinations.cbegin(); it != destinations.cend(); ++it) {
    // count() before addItem() is the index the new entry will get. The index stays -1, no
    // selection, when the source project itself is not in the map.
    if (it.value().data() == project_.data())
      source_index = ui_.dest_project_combo->count();
    ui_.dest_project_combo->addItem(it.key(), QVariant::fromValue(it.value()));
  }
  ui_.dest_project_combo->setCurrentIndex(source_index);

  // The proposal avoids the names of the source project only; for another destination updateValid
  // checks the text as it stands.
  QSet<QString> taken;
  if (project_)
    for (const TaskBasePtr& existing : project_->getTasks()) taken.insert(existing->getName());
  if (task_)
    ui_.task_name_lineedit->setText(makeUniqueName(task_->getName(), taken));

  // Connected after the combo and the name are filled, so filling runs no check; the direct call
  // then sets the first state of the warning and of OK.
  connect(ui_.dest_project_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &DuplicateTaskDialog::updateValid);
  connect(ui_.task_name_lineedit, &QLineEdit::textChanged, this, &DuplicateTaskDialog::updateValid);
  updateValid();
  resize(minimumSizeHint());
}

DuplicateTaskDialog::~DuplicateTaskDialog() = default;

void DuplicateTaskDialog::setupUi() {
  Form& f = ui_;
  setObjectName(QStringLiteral("DuplicateTaskDialog"));
  resize(350, 155);
  setWindowTitle(tr("Dialog"));
  auto* layout = new QVBoxLayout(this);

  f.widget = new QWidget(this);
  f.widget->setObjectName(QStringLiteral("widget"));
  f.widget->setStyleSheet(QStringLiteral("QLineEdit { min-width: 8em; }"));
  auto* form = new QFormLayout(f.widget);
  form->setObjectName(QStringLiteral("formLayout"));
  int left = 0, top = 0, right = 0, bottom = 0;
  // Keeps the style's margins except the bottom one, as the outer layout's spacing already
  // separates the form from the buttons.
  form->getContentsMargins(&left, &top, &right, &bottom);
  form->setContentsMargins(left, top, right, 0);

  f.label = new QLabel(tr("&Destination project:"), f.widget);
  f.label->setObjectName(QStringLiteral("label"));
  f.dest_project_combo = new QComboBox(f.widget);
  f.dest_project_combo->setObjectName(QStringLiteral("dest_project_combo"));
  f.label->setBuddy(f.dest_project_combo);
  form->addRow(f.label, f.dest_project_combo);

  f.label_2 = new QLabel(tr("&Task Name"), f.widget);
  f.label_2->setObjectName(QStringLiteral("label_2"));
  f.task_name_lineedit = new QLineEdit(f.widget);
  f.task_name_lineedit->setObjectName(QStringLiteral("task_name_lineedit"));
  f.label_2->setBuddy(f.task_name_lineedit);
  form->addRow(f.label_2, f.task_name_lineedit);

  // Made transparent rather than hidden, so that the layout keeps its place.
  f.name_details_label = new QLabel(tr("name already exists"), f.widget);
  f.name_details_label->setObjectName(QStringLiteral("name_details_label"));
  f.name_details_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  f.name_details_label->setStyleSheet(kWarningShown);
  form->addRow(f.name_details_label);
  layout->addWidget(f.widget);

  f.dialog_button_box =
      new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
  f.dialog_button_box->setObjectName(QStringLiteral("dialog_button_box"));
  layout->addWidget(f.dialog_button_box);
  connect(f.dialog_button_box, &QDialogButtonBox::accepted, this, &DuplicateTaskDialog::accept);
  connect(f.dialog_button_box, &QDialogButtonBox::rejected, this, &DuplicateTaskDialog::reject);

  setTabOrder(f.dest_project_combo, f.task_name_lineedit);
  setTabOrder(f.task_name_lineedit, f.dialog_button_box);
}

// Reads the clash found by the last updateValid and compares nothing itself, so name_exists_ must
// be current.
bool DuplicateTaskDialog::isValid() const {
  return !ui_.task_name_lineedit->text().trimmed().isEmpty() && !name_exists_;
}

void DuplicateTaskDialog::updateValid() {
  // Without a selection the data is an invalid variant, which converts to a null pointer; the
  // method then returns and leaves the warning and OK as they were.
  const ProjectQPtr dest_project = ui_.dest_project_combo->currentData().value<ProjectQPtr>();
  if (!PELZO_SOFT_ASSERT(dest_project))
    return;
  name_exists_ = false;
  // An empty name gives no clash and so no warning; isValid still keeps OK disabled. With "Fit "
  // in the project, typing "Fit" counts as taken.
  const QString name = ui_.task_name_lineedit->text().trimmed();
  // Names that differ only by surrounding blanks would look the same in the tree.
  if (!name.isEmpty())
    for (const TaskBasePtr& existing : dest_project->getTasks())
      name_exists_ = name_exists_ || existing->getName().trimmed() == name;
  ui_.name_details_label->setStyleSheet(name_exists_ ? kWarningShown : kWarningHidden);
  ui_.dialog_button_box->button(QDialogButtonBox::Ok)->setEnabled(isValid());
}

// The name, the destination and the task are checked before the source task is touched.
void DuplicateTaskDialog::accept() {
  if (!PELZO_SOFT_ASSERT(isValid()))
    return;
  const ProjectQPtr dest_project = ui_.dest_project_combo->currentData().value<ProjectQPtr>();
  if (!PELZO_SOFT_ASSERT(dest_project))
    return;
  if (!PELZO_SOFT_ASSERT(task_))
    return;
  const QString name = ui_.task_name_lineedit->text().trimmed();

  // The element is written as if the task already were the copy: in the destination and
  // with its new id. The source gets both back before anything else sees it.
  Project* const source_project = task_->getProject();
  const quint64 source_id = task_->getId();
  task_->setProject(dest_project.data());
  task_->setId(TaskBase::newTaskId());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QByteArray element;
  {
    QBuffer buffer(&element);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml_writer(&buffer);
    task_->saveToXml(xml_writer);
  }
  // Undone before reading back, so that the source no longer carries the new id when the element
  // with that id is turned into a task.
  task_->setProject(source_project);
  task_->setId(source_id);

  QXmlStreamReader xml_reader(element);
  // Moves from the start of the document onto the task's own element, where createFromXml takes
  // over.
  xml_reader.readNextStartElement();
  QString error;
  const TaskBasePtr copy = TaskBase::createFromXml(xml_reader, dest_project.data(), error);
  PELZO_SOFT_ASSERT(!xml_reader.hasError());
  PELZO_SOFT_ASSERT(error.isEmpty());
  if (copy) {
    // The element was written with the source's name, so the copy is renamed before the project
    // gets it.
    copy->setName(name);
    dest_project->addTask(copy);
  }
  logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Loaded task ") +
          (copy ? QStringLiteral("%1 [%2]").arg(copy->getName(), formatInstanceId(copy->getId()))
                : QStringLiteral("(empty)")));

  dest_project->setNonRevertablyModified(true);
  const QString save_error = dest_project->save(true, false);
  // Restored before any message box, which would otherwise show the wait cursor; it pairs with
  // setOverrideCursor() above, as Qt stacks these cursors.
  QApplication::restoreOverrideCursor();
  // An empty text means the save worked. Only then are the session saved and the copy activated.
  if (!save_error.isEmpty()) {
    modalQuestions().critical(this, tr("Cannot Save Project"), save_error, QMessageBox::Ok);
  } else {
    dest_project->saveSession();
    emitMessageOutput(MessageLevel::Info, tr("Project \"%1\" saved.").arg(dest_project->getName()));
    if (const QSharedPointer<ProjectList> list = projectListOf(window_))
      list->setActiveTask(copy);
  }
  // Also reached after a failed save; nothing here takes an added copy out of the open project
  // again.
  QDialog::accept();
}
