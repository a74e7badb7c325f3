#pragma once
// The plot-information file: one plot's look overrides, its titles and its curves (drawing
// settings, axes and points) in an XML document of type "PelzoPlotInfo". Saving reads a bound
// PlotWidget; loading puts the look into the settings store and the plot's PlotSettings and
// keeps the curves as free-standing curves owned by this object, for the caller to copy. The
// caller may add attributes of its own to the root element and gets every root attribute
// back after a load. Both file operations return an error text that is empty on success.
//
// A load reads the whole document before it changes anything: a file that fails anywhere
// leaves the stored look, the titles, the curves and the attributes as they were.

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVector>

#include <utility>
#include <vector>

class PlotCurveSettings;
class PlotWidget;
class QwtPlotCurve;
class QXmlStreamReader;
class QXmlStreamWriter;

class PlotXmlData {
 public:
  using CurveEntry = std::pair<QwtPlotCurve*, QSharedPointer<PlotCurveSettings>>;

  // The largest file a load reads.
  static constexpr qint64 kMaxFileSize = 20 * 1024 * 1024;

  PlotXmlData();
  ~PlotXmlData();
  PlotXmlData(const PlotXmlData&) = delete;
  PlotXmlData& operator=(const PlotXmlData&) = delete;

  // Binds the plot and switches both the settings and the data part on.
  void setPlotWidget(const QSharedPointer<PlotWidget>& plot_widget);
  void setSettingsEnabled(bool enabled) { settings_enabled_ = enabled; }
  void setDataEnabled(bool enabled) { data_enabled_ = enabled; }

  QString saveToXmlFile(const QString& file_name, const QMap<QString, QString>& attributes);
  QString loadFromXmlFile(const QString& file_name);

  // The loaded curves in file order; they stay owned by this object.
  const std::vector<CurveEntry>& getCurves() const { return curves_; }
  const QMap<QString, QString>& getAttributes() const { return attributes_; }

 private:
  // What a document gave, applied only once the whole document has been read.
  struct Pending {
    QMap<QString, QString> attributes;
    bool has_settings = false;
    std::vector<std::pair<QString, QVariant>> values;
    QString plot_title;
    QString axis_titles[3];  // bottom, left, right
    std::vector<CurveEntry> curves;
  };

  void serialize(QXmlStreamWriter& xml, const QMap<QString, QString>& attributes) const;
  void serializeSettings(QXmlStreamWriter& xml) const;
  void serializeData(QXmlStreamWriter& xml) const;
  void parseDocument(QXmlStreamReader& xml);
  void unserialize(QXmlStreamReader& xml);
  void unserializeSettings(QXmlStreamReader& xml);
  void unserializeData(QXmlStreamReader& xml);
  void unserializeCurveData(QXmlStreamReader& xml, QwtPlotCurve* curve);
  // The settings store group of the bound plot's look overrides.
  QString settingsGroup() const;
  void commitPending();
  void discardPending();

  QSharedPointer<PlotWidget> plot_widget_;
  bool settings_enabled_ = true;
  bool data_enabled_ = true;
  std::vector<CurveEntry> curves_;
  QMap<QString, QString> attributes_;
  Pending pending_;
};
