#pragma once
// The base of project-wide settings objects that a project writes after its
// tasks into the project and session files. No property type exists yet.

#include <QObject>

class QXmlStreamWriter;

class ProjectPropertyBase : public QObject {
  Q_OBJECT
 public:
  ~ProjectPropertyBase() override;

  bool isNonRevertablyModified() const { return non_revertably_modified_; }
  virtual void saveToXml(QXmlStreamWriter& xml) const = 0;
  virtual void saveSession(QXmlStreamWriter& xml) const = 0;

 signals:
  void nonRevertablyModifiedChanged(bool modified);

 public slots:
  void setNonRevertablyModified(bool modified);
  void setNonRevertablyModified();

 private:
  bool non_revertably_modified_ = false;
};
