#pragma once
// A task type for the project tests only (never linked into orim): its
// content is one text, changed through its undo stack, and its view state
// one attribute of its taskSession entry.

#include "ide/public/task_base.h"

#include <QString>

class TestTask : public TaskBase {
  Q_OBJECT
 public:
  enum Mode { FinishAtOnce, FinishLater, FailLater };

  static constexpr char kType[] = "test_task";
  static void registerType();

  QString getTaskType() const override { return QString::fromLatin1(kType); }
  QString getTypeDisplayName(bool, bool) const override { return QStringLiteral("Test task"); }
  QString getProjectTypeId() const override { return QStringLiteral("si"); }
  QIcon getTypeIcon() const override { return QIcon(); }
  void setupGui(IdeWindowInterface*) override { ++setup_gui_calls_; }
  bool hasUndoStack() const override { return true; }
  bool execute() override;
  void saveToXml(QXmlStreamWriter& xml) const override;
  QString loadFromXml(QXmlStreamReader& xml) override;
  void saveSession(QXmlStreamWriter& xml) const override;
  bool loadSession(QXmlStreamReader& xml) override;

  // Changes the content through the undo stack.
  void editContent(const QString& content);

  Mode mode_ = FinishLater;
  QString content_;
  QString view_;
  int setup_gui_calls_ = 0;
};
