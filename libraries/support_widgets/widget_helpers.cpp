#include "libraries/support_widgets/widget_helpers.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QVariant>

namespace {

const char kOriginalStyleSheet[] = "orig_stylesheet";

}  // namespace

OverrideCursorGuard::OverrideCursorGuard() : active_(true) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

OverrideCursorGuard::~OverrideCursorGuard() {
  restore();
}

void OverrideCursorGuard::restore() {
  if (!active_)
    return;
  QApplication::restoreOverrideCursor();
  active_ = false;
}

QDoubleValidator* createCLocaleDoubleValidator(double bottom, double top, QObject* parent) {
  auto* validator = new QDoubleValidator(bottom, top, 1000, parent);
  validator->setLocale(QLocale::c());
  return validator;
}

bool setLineEditValidStyle(QLineEdit* edit) {
  if (edit == nullptr)
    return false;
  const QValidator* validator = edit->validator();
  if (validator == nullptr)
    return true;
  bool valid = true;
  if (edit->isEnabled() && !edit->isReadOnly()) {
    QString text = edit->text();
    int position = edit->cursorPosition();
    valid = validator->validate(text, position) == QValidator::Acceptable;
  }
  const QVariant property = edit->property(kOriginalStyleSheet);
  QString saved = property.isValid() ? property.toString() : QString();
  if (valid) {
    edit->setStyleSheet(saved);
  } else {
    if (!property.isValid()) {
      saved = edit->styleSheet();
      edit->setProperty(kOriginalStyleSheet, saved);
    }
    edit->setStyleSheet(saved + "\n" + "color: red;");
  }
  return valid;
}
