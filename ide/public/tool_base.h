#pragma once
// The base of every workbench tool, and the process-wide registry of tool
// types that the tool list creates tools from.
//
// A tool plugin registers one factory per tool type in its init():
//
//   ToolBase::registerTool(GatingTool::kId,
//                          [] { return QSharedPointer<ToolBase>(new GatingTool()); });
//
// Prototypes (create, createAllTools) have no window and no key and serve
// only their descriptive operations: id, titles, icon, categories, group,
// availability, drops and public menu actions. An instance opened by the
// tool list gets its key and window, then run(), restoreUiState(""), any
// number of activations and deactivations, and is destroyed when the list
// drops it.

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>
#include <QWidget>

#include <functional>

class IdeWindowInterface;
class QDropEvent;
class ToolBase;

using ToolBasePtr = QSharedPointer<ToolBase>;
using ToolBaseWeakPtr = QWeakPointer<ToolBase>;

// Creates one new tool of its type; a null result is a fault of the plugin.
using ToolFactory = std::function<ToolBasePtr()>;

class ToolBase : public QObject {
  Q_OBJECT
 public:
  // The main window's six tool actions pass these to the active tool.
  enum ToolActionType : int {
    ImportSettings = 0,
    ExportSettings = 1,
    RestoreDefaults = 2,
    Configure = 3,
    ImportResults = 4,
    ExportResults = 5,
  };
  Q_ENUM(ToolActionType)

  // The sidebar tab of a group carries the tab id group + 2.
  enum ToolGroup : int { Analysis = 0, Applications = 1, VnaControl = 2, DeEmbedding = 3 };

  // One entry of a tool's public menu: the number handed back to the
  // handler and the menu text.
  struct PublicMenuAction {
    int id = 0;
    QString text;
  };

  ToolBase();
  // Deletes the tool widget when Qt has not deleted it already.
  ~ToolBase() override;

  // Every tool's header declares these overrides again, with what that tool does in each:
  // the lists look alike across tools because they are this interface, not shared code.

  // The type id, equal to the id the factory was registered under.
  virtual QString getId() const = 0;
  // The translated full (context "full name") or short ("short name") title;
  // escape_ampersands doubles every "&" so buttons and tabs show it.
  virtual QString getTitle(bool full, bool escape_ampersands) const = 0;
  virtual QIcon getIcon() const = 0;
  // Category headings, outermost first; none by default.
  virtual QStringList getCategories() const;
  virtual int getToolGroup() const;
  // The tool's button is enabled only while this holds; several instances
  // of a tool are always allowed.
  virtual bool isAvailable() const;
  // The tool gives up / takes over the window's shared actions.
  virtual void onToolDeactivated(ToolBaseWeakPtr next_tool, IdeWindowInterface* window) = 0;
  virtual void onToolActivated(ToolBaseWeakPtr previous_tool, IdeWindowInterface* window) = 0;
  // True for the tool's own widget, or one its plugin shares among instances.
  virtual bool ownsWidget(QPointer<QWidget> widget) const = 0;
  // Builds the widget tree (and stores it with setToolWidget); null: no tab.
  virtual QPointer<QWidget> run() = 0;
  // Splitter, table and plot state under "<prefix>/..."; an empty prefix
  // means the key.
  virtual void saveUiState(QString prefix) = 0;
  virtual void restoreUiState(QString prefix) = 0;
  // perform false: would the tool take the drag; true: take it.
  virtual bool acceptDrop(QDropEvent* event, bool perform);
  // A tool offered as a public-action target must override this.
  virtual QList<PublicMenuAction> getPublicMenuActions() const;
  virtual bool supportsAction(ToolActionType action) const;

 public slots:
  // The six tool actions, by ToolActionType; nothing by default.
  virtual void handleActionImportSettings();
  virtual void handleActionExportSettings();
  virtual void handleActionRestoreDefaults();
  virtual void handleActionConfigure();
  virtual void handleActionImportResults();
  virtual void handleActionExportResults();

 public:
  // The previous widget is not deleted here.
  void setToolWidget(QPointer<QWidget> widget);
  QPointer<QWidget> getToolWidget() const { return tool_widget_; }
  // Emits toolTipTextChanged only for a different text.
  void setToolTipText(const QString& text);
  QString getToolTipText() const { return tool_tip_text_; }
  // Emits titleChanged only for a different title.
  void setInstanceTitle(const QString& title);
  QString getInstanceTitle() const { return instance_title_; }
  // The key: the type id once the tool list opened the tool; the default
  // prefix of the tool's settings keys.
  void setKey(const QString& key) { key_ = key; }
  QString getTypeId() const { return key_; }
  void setWindow(IdeWindowInterface* window) { window_ = window; }
  IdeWindowInterface* getWindow() const { return window_; }
  // The shared pointer that owns this tool, when create() made it.
  ToolBaseWeakPtr getSelf() const { return self_; }

  // Registry of tool types (registration order, one mutex). A second
  // registration of an id logs an error and keeps the first factory.
  static void registerTool(const QString& id, ToolFactory factory);
  // A new tool of the type, or null for an id nobody registered.
  static ToolBasePtr create(const QString& id);
  // One new tool of every registered type, in tool-list order: the fixed
  // leaders first, then by category path and full title. Factories run
  // under the registry's lock and must not call back into it.
  static QList<ToolBasePtr> createAllTools();

  // `title` as getTitle returns it: with escape_ampersands every "&" doubled.
  static QString titleAsShown(QString title, bool escape_ampersands);

 signals:
  void titleChanged(QString title);
  void toolTipTextChanged(QString text);

 private:
  friend class ToolRegistry;

  ToolBaseWeakPtr self_;
  IdeWindowInterface* window_ = nullptr;
  QPointer<QWidget> tool_widget_;
  QString instance_title_;
  QString key_;
  QString tool_tip_text_;
};

Q_DECLARE_METATYPE(ToolBaseWeakPtr)
