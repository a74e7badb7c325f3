#pragma once
// Widget helpers shared by tools and dialogs: a scoped wait cursor, a locale-independent
// double validator, the red marking of line edits whose text is not acceptable, buttons that
// say why they are disabled, and sizing view columns to their contents.

class QDoubleValidator;
class QLineEdit;
class QObject;
class QTableView;
class QTreeView;
class QString;
class QWidget;

// Shows the wait cursor as the application override cursor until restore() or destruction.
// Call restore() before a message box or an early return; the destructor then does nothing.
class OverrideCursorGuard {
 public:
  OverrideCursorGuard();
  ~OverrideCursorGuard();
  OverrideCursorGuard(const OverrideCursorGuard&) = delete;
  OverrideCursorGuard& operator=(const OverrideCursorGuard&) = delete;

  void restore();

 private:
  bool active_;
};

// A validator for [bottom, top] with (in effect) unlimited decimals that reads the full stop
// as the decimal point whatever the user's locale is; owned by parent.
QDoubleValidator* createCLocaleDoubleValidator(double bottom, double top, QObject* parent);

// Marks the edit's text red while its validator does not accept it (an enabled, writable edit
// only) and restores the edit's own style sheet once it is acceptable again. Returns whether
// the text counts as valid; false for no edit, true for an edit without a validator.
bool setLineEditValidStyle(QLineEdit* edit);

// Enables the widget when `why_disabled` is empty; otherwise disables it and adds the reason
// under its own tool tip (on a line of its own), so that a grey button says what it waits
// for. The widget's own tool tip comes back once it is enabled again.
void setEnabledOrSayWhy(QWidget* widget, const QString& why_disabled);

// Resizes every column of the view's model (and, for a table with rows_too, every row) to its
// contents, with updates off meanwhile; the former updates-enabled state comes back.
void resizeTreeColumnsToContents(QTreeView* view);
void resizeTableToContents(QTableView* view, bool rows_too);
