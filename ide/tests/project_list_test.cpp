// The list of open projects and the active pair, with a task type of the tests: one
// recorded signal log runs the list through its edge cases in sequence.

#include "ide/project_list.h"
#include "ide/public/tests/project_test_support.h"
#include "ide/public/tests/test_task.h"
#include "testing/log_capture.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class ProjectListTest : public project_test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    TestTask::registerType();  // a second registration of a type is ignored
    const auto name = [](const ProjectPtr& p) { return p ? p->getName() : QString("none"); };
    const auto task = [](const TaskBasePtr& t) { return t ? t->getName() : QString("none"); };
    QObject::connect(&list_, &ProjectList::projectAdded, [=](ProjectPtr p, int i) {
      record(QStringLiteral("added %1 %2").arg(name(p)).arg(i));
    });
    QObject::connect(&list_, &ProjectList::projectRemoved, [=](ProjectPtr p, int i) {
      record(QStringLiteral("removed %1 %2").arg(name(p)).arg(i));
    });
    QObject::connect(&list_, &ProjectList::modifiedChanged,
                     [=](bool m) { record(m ? "modified true" : "modified false"); });
    QObject::connect(
        &list_, &ProjectList::activeTaskChanged,
        [=](ProjectPtr op, TaskBasePtr ot, ProjectPtr np, TaskBasePtr nt) {
          record(
              QStringLiteral("active %1 %2 -> %3 %4").arg(name(op), task(ot), name(np), task(nt)));
        });
    QObject::connect(&list_, &ProjectList::taskAdded, [=](ProjectPtr p, TaskBasePtr t) {
      record(QStringLiteral("task added %1 %2").arg(name(p), task(t)));
    });
    QObject::connect(&list_, &ProjectList::taskMarkedRemoved, [=](ProjectPtr p, TaskBasePtr t) {
      record(QStringLiteral("task marked removed %1 %2").arg(name(p), task(t)));
    });
  }

  void record(const QString& line) {
    if (capture_ != nullptr) {
      // The dump line of a relayed task signal precedes the signal.
      const QStringList lines = QString::fromStdString(capture_->text()).split('\n');
      for (const QString& text : lines)
        if (text.contains("ProjectList::"))
          log_ << text.section("): ", 1).trimmed();
      capture_->clear();
    }
    log_ << line;
  }
  QStringList take() {
    QStringList taken = log_;
    log_.clear();
    return taken;
  }

  ProjectPtr project(const QString& name, const QString& file, bool clean = true) {
    ProjectPtr p = Project::createEmpty(ProjectType::get("si"));
    p->setName(name);
    EXPECT_EQ(p->saveToFile(path(file), false, false), QString());
    if (!clean)
      p->setNonRevertablyModified(true);
    return p;
  }
  TaskBasePtr task(const ProjectPtr& p, const QString& name, quint64 id) {
    TaskBasePtr t = TaskBase::create(TestTask::kType, p.data());
    t->setId(id);
    t->setName(name);
    p->addTask(t);
    return t;
  }

  ProjectList list_;
  QStringList log_;
  orim_test::LogCapture* capture_ = nullptr;
};

TEST_F(ProjectListTest, SignalsOfAddRemoveModificationAndTheActivePair) {
  ProjectPtr p = project("P", "P.siproj");
  EXPECT_EQ(list_.add(p), 0);
  EXPECT_EQ(take(), QStringList({"added P 0"}));
  EXPECT_FALSE(list_.activeProject());

  // The same file or the same object again: refused silently.
  EXPECT_EQ(list_.add(project("P again", "P.siproj")), -1);
  EXPECT_EQ(list_.add(p), -1);
  EXPECT_FALSE(list_.remove(project("X", "X.siproj")));
  EXPECT_EQ(take(), QStringList());

  // Already modified: the mark comes before the row.
  ProjectPtr q = project("Q", "Q.siproj", false);
  ASSERT_TRUE(q->isModified());
  EXPECT_EQ(list_.add(q), 1);
  EXPECT_EQ(take(), QStringList({"modified true", "added Q 1"}));
  EXPECT_EQ(list_.getProjectByFile(path("Q.siproj")), q);

  // Relayed task signals carry their project; their dump line comes first.
  debugOutputEnabled = true;
  {
    orim_test::LogCapture capture;
    capture_ = &capture;
    task(p, "T1", 0x1f);
    capture_ = nullptr;
  }
  EXPECT_EQ(take(),
            QStringList({"Added task T1 [000000000000001f] for project P.", "task added P T1"}));
  TaskBasePtr t1 = p->getTaskByName("T1");
  TaskBasePtr t2 = task(q, "T2", 2);
  take();

  // Two modified projects: only the last one turning clean clears the mark.
  p->setNonRevertablyModified(true);
  ASSERT_TRUE(p->isModified());
  take();
  ASSERT_EQ(q->save(false, false), QString());
  EXPECT_TRUE(take().contains("modified true"));
  ASSERT_EQ(p->save(false, false), QString());
  EXPECT_EQ(take().last(), "modified false");
  EXPECT_FALSE(list_.isModified());

  // The active pair.
  list_.setActiveTask(TaskBasePtr());
  EXPECT_EQ(take(), QStringList());
  list_.setActiveTask(t1);
  EXPECT_EQ(take(), QStringList({"active none none -> P T1"}));
  list_.setActiveTask(t2);
  EXPECT_EQ(take(), QStringList({"active P T1 -> Q T2"}));
  list_.setActiveProject(p);
  EXPECT_EQ(take(), QStringList({"active Q T2 -> P T1"}));
  list_.setActiveProject(p);
  EXPECT_EQ(take(), QStringList());

  // Removing the active project leaves no project active.
  EXPECT_TRUE(list_.remove(p));
  EXPECT_EQ(take(),
            QStringList({"removed P 0", "active P T1 -> P none", "active P none -> none none"}));
  EXPECT_FALSE(list_.activeProject());
  EXPECT_EQ(list_.projects(), QList<ProjectPtr>({q}));
  p->setName("gone");  // no longer relayed
  EXPECT_EQ(take(), QStringList());
}

}  // namespace
