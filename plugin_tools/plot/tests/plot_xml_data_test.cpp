/*
 * Exercises writing a plot to an XML file and reading it back, including files that are damaged,
 * too large or out of range. Tests write a file into a temporary directory, load it into the
 * fixture's plot and compare. Loading has two outputs: the look goes to the plot's settings store,
 * while curves and root attributes stay in the loader object, which data_ keeps for inspection.
 * Both saving and loading report through a string that is empty on success.
 */
#include "plugin_tools/plot/plot_xml_data.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <qwt_plot_curve.h>

#include "testing/log_capture.h"

#include <cstring>

namespace {

class PlotXmlDataTest : public PlotTest {
 protected:
  void SetUp() override {
    // Comes first because it clears the store and creates plot_, which load() hands to each
    // loader.
    PlotTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
  }
  QString path(const QString& name) const { return dir_.filePath(name); }
  // The store group of this plot's look; removing it wipes the look without touching other keys.
  QString group() const { return QString(kPrefix) + "/plot/settings"; }
  // Returns void because ASSERT_TRUE needs that; a failure ends this helper, not the calling test.
  // The file is flushed and closed when it goes out of scope, so a load that follows sees all the
  // bytes.
  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // A document of the right type around the given plotInfo content.
  static QByteArray document(const QByteArray& content) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE PelzoPlotInfo>\n"
           "<plotInfo version=\"1\">" +
           content + "</plotInfo>\n";
  }
  QString load(const QString& name) {
    // A new loader for each call, so curves and attributes from an earlier load in the same test
    // cannot show up in the results.
    data_ = std::make_unique<PlotXmlData>();
    data_->setPlotWidget(plot_);
    return data_->loadFromXmlFile(path(name));
  }
  QVector<QPointF> loadedPoints(const QByteArray& curve_data) {
    write("points.xml", document("<plotData><curveInfo><curveData>" + curve_data +
                                 "</curveData></curveInfo></plotData>"));
    EXPECT_EQ(load("points.xml"), QString());
    // Without this check a load that gave no curve would make the index below read past the end of
    // the list.
    if (data_->getCurves().size() != 1)
      return {};
    QVector<QPointF> points;
    QwtPlotCurve* curve = data_->getCurves()[0].first;
    for (size_t i = 0; i < curve->dataSize(); ++i) points.append(curve->sample(i));
    return points;
  }

  QTemporaryDir dir_;
  std::unique_ptr<PlotXmlData> data_;
};

TEST_F(PlotXmlDataTest, SaveAndLoadRestoreLookTitlesAttributesAndCurves) {
  settings().setValue("grid_enabled", false);
  settings().setValue("legend_font", "Sans,9,-1,5,50,0,0,0,0,0");
  // The width is below the minimum of 200. It is saved as it stands, "150;640", and raised only on
  // loading, to 200 by 640.
  settings().setPlotDimensions(QSize(150, 640));
  settings().plot_title_text_ = "Result";
  settings().setDefaultAxisTitleText(QwtPlot::xBottom, "Frequency (GHz)");
  settings().setDefaultAxisTitleText(QwtPlot::yLeft, "Magnitude (dB)");
  auto first_settings = QSharedPointer<PlotCurveSettings>::create(0, plot_->getSettings());
  QwtPlotCurve* first = plot_->addCurve("first", QwtPlot::yLeft, first_settings);
  // Values that suffer when too few digits are written: 0.1 and 1/3 have no exact binary form,
  // 1e-300 is near the end of the range, and 0.30000000000000004 needs 17 digits to differ from
  // 0.3.
  const std::vector<double> xs = {0.1, 1.0 / 3.0, 1e-300};
  const std::vector<double> ys = {-2.5e17, 7.0, 0.30000000000000004};
  setCurveSamples(first, xs, ys);
  auto second_settings = QSharedPointer<PlotCurveSettings>::create(1, plot_->getSettings());
  QwtPlotCurve* second = plot_->addCurve("second", QwtPlot::yRight, second_settings);
  // Puts the second curve on the top and right axes, so the file must carry both axes and not fall
  // back to bottom and left. It gets no samples and has to come back empty.
  second->setXAxis(QwtPlot::xTop);
  // The first render copies the look of the curves into their settings, which the colour
  // comparison below relies on.
  plot_->render();

  PlotXmlData saver;
  saver.setPlotWidget(plot_);
  ASSERT_EQ(saver.saveToXmlFile(path("plot.xml"), {{"diffMode", "1"}, {"linearScale", "0"}}),
            QString());
  QFile file(path("plot.xml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(
      text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE "
                      "PelzoPlotInfo>\n<!--PELZO Plot settings and data file-->\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("\n\t<plotSettings ")) << "tab indentation";
  EXPECT_TRUE(text.contains("__size__plot_dimensions=\"150;640\""));
  EXPECT_TRUE(text.contains("0.1,-2.5e+17\n0.3333333333333333,7\n1e-300,0.30000000000000004\n"))
      << text.toStdString();

  // Another look in the store meanwhile; the load replaces it exactly.
  AppSettings::remove(group());
  // This key is not in the file. It must be gone after the load, which shows that the look is
  // replaced as a whole and not merged.
  settings().setValue("canvas_background", "#123456");
  ASSERT_EQ(load("plot.xml"), QString());
  EXPECT_FALSE(settings().valueExists("canvas_background"));
  EXPECT_EQ(AppSettings::getValue(settings().key("grid_enabled")).toString(), "false");
  EXPECT_EQ(AppSettings::getValue(settings().key("legend_font")).toString(),
            "Sans,9,-1,5,50,0,0,0,0,0");
  EXPECT_EQ(AppSettings::getValue(settings().key("plot_dimensions")).toSize(), QSize(200, 640));
  // The title was saved as the plot's ordinary title but returns as an override.
  EXPECT_TRUE(settings().plot_title_text_overridden_);
  EXPECT_EQ(settings().plot_title_text_override_, "Result");
  EXPECT_TRUE(settings().axisTitleOverridden(QwtPlot::xBottom));
  EXPECT_EQ(settings().getAxisTitleText(QwtPlot::yLeft), "Magnitude (dB)");
  EXPECT_FALSE(settings().axisTitleOverridden(QwtPlot::yRight)) << "an empty title stays unset";
  // The version comes from the writer itself; the other two are the extra attributes passed to
  // saveToXmlFile().
  const QMap<QString, QString> expected_attributes = {
      {"version", "1"}, {"diffMode", "1"}, {"linearScale", "0"}};
  EXPECT_EQ(data_->getAttributes(), expected_attributes);

  ASSERT_EQ(data_->getCurves().size(), 2u);
  const auto& [loaded, loaded_settings] = data_->getCurves()[0];
  // Loaded curves are not attached to any plot; that is left to the caller.
  EXPECT_EQ(loaded->plot(), nullptr);
  EXPECT_EQ(loaded_settings->name(), "first");
  EXPECT_EQ(loaded_settings->curveColor(), first_settings->curveColor());
  EXPECT_EQ(loaded->xAxis(), QwtPlot::xBottom);
  EXPECT_EQ(loaded->yAxis(), QwtPlot::yLeft);
  ASSERT_EQ(loaded->dataSize(), 3u);
  for (int i = 0; i < 3; ++i) {
    // Compares the x values bit for bit, which is stricter than the == below, where 0.0 and -0.0
    // are equal. The temporary point returned by sample() lives until the end of the full
    // expression, so the address stays valid for memcmp.
    EXPECT_EQ(std::memcmp(&xs[i], &static_cast<const double&>(loaded->sample(i).rx()), 8), 0);
    EXPECT_EQ(loaded->sample(i).x(), xs[i]);
    EXPECT_EQ(loaded->sample(i).y(), ys[i]);
  }
  EXPECT_EQ(data_->getCurves()[1].first->xAxis(), QwtPlot::xTop);
  EXPECT_EQ(data_->getCurves()[1].first->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(data_->getCurves()[1].first->dataSize(), 0u);
}

TEST_F(PlotXmlDataTest, FileChecks) {
  orim_test::LogCapture log;
  EXPECT_EQ(load("absent.xml"), "The specified file doesn't exist.");

  // Padding inside a comment brings the document to the exact limit.
  const QByteArray body = document("");
  // The 8 is the comment's own markup: 4 bytes for the opening and 4 for the closing with its
  // newline. The total is then exactly kMaxFileSize, 20 * 1024 * 1024 bytes.
  QByteArray exact =
      body + "<!--" + QByteArray(PlotXmlData::kMaxFileSize - body.size() - 8, 'x') + "-->\n";
  ASSERT_EQ(exact.size(), 20971520);
  write("exact.xml", exact);
  EXPECT_EQ(load("exact.xml"), QString());
  // One more space makes it 20971521 bytes. White space after the root is legal XML, so only the
  // size can be the reason for the refusal.
  write("over.xml", exact + " ");
  EXPECT_EQ(load("over.xml"), "The specified file exceeds the maximum allowed size of 20 MiB.");

  // A missing document type is reported as an empty name. The second case differs only in its
  // first letter, so the comparison is case-sensitive.
  const struct {
    const char* name;
    QByteArray bytes;
    const char* found;
  } wrong_types[] = {
      {"none.xml", "<?xml version=\"1.0\"?>\n<plotInfo/>\n", ""},
      {"case.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE pelzoPlotInfo>\n<plotInfo/>\n",
       "pelzoPlotInfo"},
  };
  for (const auto& c : wrong_types) {
    // Without this, a message left by the previous case could satisfy the check.
    log.clear();
    write(c.name, c.bytes);
    EXPECT_EQ(load(c.name),
              "Cannot load file: The specified file is not a valid plot information file.");
    EXPECT_TRUE(log.contains(std::string("While loading plot information file: DTD mismatch, "
                                         "expecting \"PelzoPlotInfo\", found \"") +
                             c.found + "\"."))
        << log.text();
  }

  // The document type alone decides whether a file is accepted. A different root element is not an
  // error.
  write("other_root.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoPlotInfo>\n<other><plotData/></other>\n");
  EXPECT_EQ(load("other_root.xml"), QString());
  EXPECT_TRUE(data_->getAttributes().isEmpty());
}

TEST_F(PlotXmlDataTest, BrokenFileChangesNothing) {
  settings().setValue("grid_enabled", false);
  // The settings and the first curve are valid; the fault, an element inside curve data, comes
  // only in the second curve. The loader must therefore hold everything back until the whole file
  // has been read.
  write("broken.xml",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoPlotInfo>\n<plotInfo version=\"1\" a=\"b\">"
        "<plotSettings version=\"1\" legend_enabled=\"false\" plot_title=\"New\"/>"
        "<plotData><curveInfo><curveData>1,2\n</curveData></curveInfo>"
        "<curveInfo><curveData>1,<x/>2</curveData></curveInfo></plotData></plotInfo>\n");
  const QString result = load("broken.xml");
  EXPECT_TRUE(result.startsWith("Cannot load file: ")) << result.toStdString();
  EXPECT_TRUE(settings().valueExists("grid_enabled"));
  EXPECT_FALSE(settings().valueExists("legend_enabled"));
  EXPECT_FALSE(settings().plot_title_text_overridden_);
  EXPECT_TRUE(data_->getCurves().empty());
  EXPECT_TRUE(data_->getAttributes().isEmpty());

  // Here plotData is never closed, so the closing plotInfo tag does not match and the XML itself
  // is malformed.
  write("truncated.xml", document("<plotSettings legend_enabled=\"false\"/><plotData>"));
  EXPECT_FALSE(load("truncated.xml").isEmpty());
  EXPECT_FALSE(settings().valueExists("legend_enabled"));
}

TEST_F(PlotXmlDataTest, UnknownElementsAreLoggedAndSkipped) {
  settings().setValue("grid_enabled", false);
  orim_test::LogCapture log;
  // The plotData inside the unknown element must be skipped along with it, which is why only one
  // curve is expected. That curve still loads despite the unknown element before its data.
  write("unknown.xml",
        document("<extra><plotData/></extra><plotSettings/>"
                 "<plotData><note/><curveInfo><colour/><curveData xAxis=\"0\">1,2</curveData>"
                 "</curveInfo></plotData>"));
  ASSERT_EQ(load("unknown.xml"), QString());
  for (const char* name : {"extra", "note", "colour"})
    EXPECT_TRUE(log.contains(std::string("While reading XML: Unknown element \"") + name +
                             "\" encountered (line "))
        << name << log.text();
  EXPECT_FALSE(settings().valueExists("grid_enabled")) << "an empty plotSettings clears the look";
  ASSERT_EQ(data_->getCurves().size(), 1u);
  // An xAxis of 0 gives the bottom axis, and a missing yAxis gives the left one.
  EXPECT_EQ(data_->getCurves()[0].first->xAxis(), QwtPlot::xBottom);
  EXPECT_EQ(data_->getCurves()[0].first->yAxis(), QwtPlot::yLeft);
}

TEST_F(PlotXmlDataTest, CurveDataLines) {
  // Empty parts are dropped before x and y are assigned, so ",2.5" gives x = 2.5 and y = 0. Text
  // that is not a number counts as 0. An empty line gives no point, but a line of spaces gives (0,
  // 0).
  const struct {
    QByteArray text;
    QVector<QPointF> points;
  } cases[] = {
      {"1.5", {QPointF(1.5, 0)}},
      {",2.5", {QPointF(2.5, 0)}},
      {"a,b", {QPointF(0, 0)}},
      {"1,2\r\n\r\n3,4\n", {QPointF(1, 2), QPointF(3, 4)}},
      {"1,2\n   \n", {QPointF(1, 2), QPointF(0, 0)}},
      {" 5 , 6 ", {QPointF(5, 6)}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(loadedPoints(c.text), c.points) << c.text.toStdString();
}

TEST_F(PlotXmlDataTest, SizeAttributes) {
  // Each side is held between 200 and 10000 on its own, and text that is not a number ends at 200.
  // 99999999999 does not fit an int, so it counts as unreadable and gives 200, not the upper
  // limit.
  const struct {
    const char* value;
    QSize size;
  } cases[] = {{"300;400", QSize(300, 400)},
               {"10;-5", QSize(200, 200)},
               {"x;500", QSize(200, 500)},
               {"9700", QSize(200, 700)},
               // No larger than the appearance dialog lets a plot be.
               {"20000;20000", QSize(10000, 10000)},
               {"300;99999999999", QSize(300, 200)}};
  for (const auto& c : cases) {
    write("size.xml",
          document(QByteArray("<plotSettings __size__plot_dimensions=\"") + c.value + "\"/>"));
    ASSERT_EQ(load("size.xml"), QString());
    EXPECT_EQ(AppSettings::getValue(settings().key("plot_dimensions")).toSize(), c.size) << c.value;
  }
}

// Numbers from a file are held to what the appearance and curve dialogs offer: a tick
// precision of 2e9 or a pen thousands of pixels wide would take the drawing minutes.
TEST_F(PlotXmlDataTest, NumbersAreHeldToTheDialogRanges) {
  // Numbers are read as floating point, rounded and then clamped: "2e9" becomes 100 and "3.6"
  // becomes 4. Text without a usable number, "nan" included, stores nothing, and grid_enabled
  // passes through as text.
  const struct {
    const char* key;
    const char* value;
    QVariant stored;  // invalid: not stored
  } cases[] = {
      {"left_axis_tick_label_precision", "2000000000", 100},
      {"bottom_axis_tick_label_precision", "2e9", 100},
      {"top_axis_tick_label_precision", "-5", 1},
      {"right_axis_tick_label_precision", "7", 7},
      {"curve_default_thickness", "500", 20},
      {"curve_default_symbol_size", "1", 2},
      {"mesh_line_thickness", "3.6", 4},
      {"mesh_line_thickness", "wide", QVariant()},
      {"curve_default_thickness", "nan", QVariant()},
      {"grid_enabled", "true", QString("true")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    write("numbers.xml", document(QByteArray("<plotSettings ") + c.key + "=\"" + c.value + "\"/>"));
    ASSERT_EQ(load("numbers.xml"), QString());
    const QString key = settings().key(c.key);
    // The "wide" case follows one that stored 4 under the same key, so it also relies on each load
    // clearing the previous look.
    EXPECT_EQ(AppSettings::valueExists(key), c.stored.isValid());
    if (c.stored.isValid()) {
      // Compared as text, so it does not matter whether the store returns a number or a string.
      EXPECT_EQ(AppSettings::getValue(key).toString(), c.stored.toString());
    }
  }

  // The same limits apply to a single curve: 1000000 becomes 20 and 0 becomes 2, while 3 and 9 are
  // in range and stay. A curve without any data is still loaded.
  write("curve.xml", document("<plotData><curveInfo><curveSettings thickness=\"1000000\" "
                              "symbolSize=\"0\"/></curveInfo><curveInfo><curveSettings "
                              "thickness=\"3\" symbolSize=\"9\"/></curveInfo></plotData>"));
  ASSERT_EQ(load("curve.xml"), QString());
  ASSERT_EQ(data_->getCurves().size(), 2u);
  EXPECT_EQ(data_->getCurves()[0].second->thickness(), 20);
  EXPECT_EQ(data_->getCurves()[0].second->symbolSize(), 2);
  EXPECT_EQ(data_->getCurves()[1].second->thickness(), 3);
  EXPECT_EQ(data_->getCurves()[1].second->symbolSize(), 9);
}

TEST_F(PlotXmlDataTest, UnwritableTarget) {
  PlotXmlData saver;
  saver.setPlotWidget(plot_);
  // The directory does not exist and saving does not create it, so the failure has to come back as
  // text.
  const QString result = saver.saveToXmlFile(path("missing/plot.xml"), {});
  EXPECT_TRUE(result.startsWith("Cannot save to file: ")) << result.toStdString();
}

}  // namespace
