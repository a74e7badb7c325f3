// The geometry base: end-point snapping, remesh, sweep combinations, the factory and the binary
// form of the common fields.

#include "core/mesh/meshgeom.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <QDataStream>

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using namespace Core::Mesh;

// A 2 x 1 square cut into two unit regions (labels 1 and 2) by a shared interface.
class SquareGeometry : public MeshGeom {
 public:
  void createSegments() override {
    // Throws a standard exception rather than one of the library's own, so that remesh has a
    // foreign error to translate.
    if (fail)
      throw std::runtime_error("no segments today");
    QVector<QVector<MeshSegment>> lists(7);
    makeSegment({0, 0}, {1, 0}, 1, 0, 2, lists[0]);
    makeSegment({1, 0}, {2, 0}, 2, 0, 2, lists[1]);
    makeSegment({2, 0}, {2, 1}, 2, 0, 1, lists[2]);
    makeSegment({2, 1}, {1, 1}, 2, 0, 1, lists[3]);
    makeSegment({1, 1}, {0, 1}, 1, 0, 1, lists[4]);
    makeSegment({0, 1}, {0, 0}, 1, 0, 1, lists[5]);
    makeSegment({1, 0}, {1, 1}, 2, 1, 0, lists[6]);
    setSegments(lists);
  }
  LengthValue getConductorSize() const override { return conductor; }
  LengthValue getDielectricSize() const override { return {2.0, LengthMil}; }
  LengthValue getTraceSpace() const override { return {3.0, LengthMil}; }
  bool checkSweepingParameters(const LengthValue& c, const LengthValue&, const LengthValue& t,
                               bool) override {
    // With reject_odd set, a combination passes when conductor size plus trace space is even: 5 +
    // 3 passes, 5 + 4 does not. The dielectric size plays no part.
    return !reject_odd || std::fmod(c.value + t.value, 2.0) == 0.0;
  }

  bool fail = false;
  bool reject_odd = false;
  LengthValue conductor{5.0, LengthMil};
};

// The first two cases bracket the snapping tolerance between 0.5e-4 and 2e-4 of the reference
// length. The other two show that a zero reference or an unknown unit turns snapping off.
TEST(MeshGeomSegments, SnapsLaterEndsOntoEarlierOnes) {
  struct Case {
    const char* name;
    double offset;  // in units of referenceLength
    LengthValue reference;
    bool snapped;
  };
  const Case cases[] = {
      {"0.5e-4 apart", 0.5e-4, {10.0, LengthMil}, true},
      {"2e-4 apart", 2e-4, {10.0, LengthMil}, false},
      {"reference 0", 0.5e-4, {0.0, LengthMil}, false},
      {"unit code 7", 0.5e-4, {10.0, static_cast<LengthUnit>(7)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshGeom geometry;
    geometry.referenceLength = c.reference;
    // Multiplied by 10 in every case, not by the case's own reference, so the last two cases have
    // the same gap of 5e-4 that snaps in the first.
    const double d = c.offset * 10.0;
    QVector<QVector<MeshSegment>> lists(2);
    MeshGeom::makeSegment({0, 0}, {1, 0}, 1, 0, 0, lists[0]);
    MeshGeom::makeSegment({1 + d, 0}, {1, 1 - d}, 1, 0, 0, lists[1]);
    geometry.setSegments(lists);
    ASSERT_EQ(geometry.segments.size(), 2);
    EXPECT_EQ(geometry.segments[0].x2, 1.0);  // the first segment never moves
    // Compared exactly: a snapped end takes over the earlier coordinate itself and is not merely
    // moved closer.
    EXPECT_EQ(geometry.segments[1].x1 == 1.0, c.snapped);
    // The far end has no earlier end near it and must keep its value whether or not the start
    // snapped.
    EXPECT_EQ(geometry.segments[1].y2, 1 - d);
  }
}

TEST(MeshGeomSegments, TheLastFiringTestWinsAndCountsBelowOneGiveNothing) {
  MeshGeom geometry;
  // With a reference of 1 the gaps of 1e-5 and 2e-5 below lie well inside the tolerance.
  geometry.referenceLength = {1.0, LengthMil};
  QVector<QVector<MeshSegment>> lists(3);
  MeshGeom::makeSegment({0, 0}, {1, 0}, 0, 0, 0, lists[0]);
  MeshGeom::makeSegment({1.00002, 0}, {5, 5}, 0, 0, 0, lists[1]);
  // Close to the start of the first segment and to the start of the second.
  MeshGeom::makeSegment({1.00001, 0}, {9, 9}, 0, 0, 0, lists[2]);
  geometry.setSegments(lists);
  EXPECT_EQ(geometry.segments[1].x1, 1.0);
  // Against segment 0 it becomes 1.0; segment 1 (now at 1.0) fires again with the same point.
  EXPECT_EQ(geometry.segments[2].x1, 1.0);

  // The pointer form with a count of 0 must also clear the segments left by the call above.
  geometry.setSegments(lists.constData(), 0);
  EXPECT_TRUE(geometry.segments.isEmpty());
}

TEST(MeshGeomRemesh, StoresTheMeshAndReportsTheTime) {
  SquareGeometry geometry;
  // Solver kind 1 makes remesh reset the plane thickness to 0 mil. The end of this test repeats
  // the call with kind 2, where the thickness stays.
  geometry.solverKind = 1;
  geometry.planeThickness = {2.0, LengthMm};
  geometry.maxEdge = {0.1, LengthMm};
  // The limit is given in mil: 0.1 mm / 0.0254 mm = 3.937.
  EXPECT_NEAR(geometry.meshMaxEdge(), 3.937, 1e-3);
  const QStringList messages = orim_test::collectMessages([&] { geometry.remesh(); });
  EXPECT_EQ(geometry.planeThickness.value, 0.0);
  EXPECT_EQ(geometry.planeThickness.unit, LengthMil);
  EXPECT_EQ(geometry.segments.size(), 7);
  EXPECT_GE(geometry.triangles.size(), 4);
  // Indexed by region label. Slot 0 stays unused, and the label assertion in the loop keeps the
  // index within the array.
  double area[3] = {0, 0, 0};
  for (const MeshTriangle& t : geometry.triangles) {
    const QPointF a = geometry.points[t.corner1];
    const QPointF b = geometry.points[t.corner2];
    const QPointF c = geometry.points[t.corner3];
    const double signed_area =
        0.5 * ((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y()));
    EXPECT_GT(signed_area, 0.0);
    ASSERT_TRUE(t.label == 1 || t.label == 2);
    area[t.label] += signed_area;
  }
  // Each region measures 1 x 1. As the triangles were all found to be counter-clockwise, no
  // negative area can hide an overlap in these sums.
  EXPECT_NEAR(area[1], 1.0, 1e-12);
  EXPECT_NEAR(area[2], 1.0, 1e-12);
  ASSERT_FALSE(messages.isEmpty());
  EXPECT_TRUE(messages.last().startsWith("Total time: 0 min ")) << messages.last().toStdString();

  // An unknown unit yields a limit of 0 instead of an error, and the remesh below still has to
  // succeed with it.
  geometry.maxEdge.unit = static_cast<LengthUnit>(7);
  EXPECT_EQ(geometry.meshMaxEdge(), 0.0);
  geometry.solverKind = 2;
  geometry.planeThickness = {2.0, LengthMm};
  geometry.remesh();
  EXPECT_EQ(geometry.planeThickness.value, 2.0);
}

// Two different causes, an exception from createSegments and a geometry without segments, must
// reach the caller as the same wrapper error.
TEST(MeshGeomRemesh, FailuresBecomeCannotCreateGeometry) {
  SquareGeometry failing;
  failing.fail = true;
  MeshGeom empty;  // logs "Must be reimplemented." and leaves no segment to mesh
  orim_test::LogCapture log;
  // The cast gives both list elements one type; without it the braced list could not be deduced.
  for (MeshGeom* geometry : {static_cast<MeshGeom*>(&failing), &empty}) {
    try {
      geometry->remesh();
      ADD_FAILURE() << "remesh did not throw";
    } catch (const EWrapperMessageError& error) {
      EXPECT_STREQ(error.what(), "Cannot create geometry.");
    }
  }
  EXPECT_TRUE(log.contains("Core::Mesh::MeshGeom::createSegments(): Must be reimplemented."));
}

// 75000 ms are 75 s, or 1 min 15 sec. 3725000 ms are 1 h 2 min 5 s, of which the hour is left out.
TEST(MeshGeomRemesh, ElapsedTimeDropsWholeHours) {
  EXPECT_EQ(formatElapsedTime(75000), "1 min 15 sec");
  EXPECT_EQ(formatElapsedTime(3725000), "2 min 5 sec");
}

TEST(MeshGeomSweeps, CombinationsFollowTheLoopOrder) {
  // Picks one dimension out of every combination: index 0 is the conductor size, 1 the dielectric
  // size, 2 the trace space.
  auto values = [](const QVector<SweepCombination>& list, int index) {
    QVector<double> out;
    for (const SweepCombination& c : list) out << c[index].value;
    return out;
  };
  SquareGeometry geometry;
  QVector<SweepCombination> rejected;
  QVector<SweepCombination> accepted = geometry.getSweepCombinations(rejected);
  ASSERT_EQ(accepted.size(), 1);  // all off: the current dimensions
  EXPECT_EQ(values(accepted, 1), QVector<double>({2.0}));
  EXPECT_EQ(accepted[0][2].unit, LengthMil);

  // A range holds the switch, the step and the stop; the sweep starts at the current dimension.
  // From 5 in steps of 1 up to 7 gives 5, 6, 7, stop included.
  geometry.sweepConductorSize = {true, {1.0, LengthMil}, {7.0, LengthMil}};
  accepted = geometry.getSweepCombinations(rejected);
  EXPECT_EQ(values(accepted, 0), QVector<double>({5, 6, 7}));
  EXPECT_TRUE(rejected.isEmpty());

  // In turn: a stop below the current 5, a zero step, a negative step and a NaN step. None may
  // loop forever or produce a combination, and none counts as rejected.
  for (const SweepRange& bad : {SweepRange{true, {1.0, LengthMil}, {4.5, LengthMil}},
                                SweepRange{true, {0.0, LengthMil}, {7.0, LengthMil}},
                                SweepRange{true, {-1.0, LengthMil}, {3.0, LengthMil}},
                                SweepRange{true, {NAN, LengthMil}, {7.0, LengthMil}}}) {
    geometry.sweepConductorSize = bad;
    EXPECT_TRUE(geometry.getSweepCombinations(rejected).isEmpty());
    EXPECT_TRUE(rejected.isEmpty());
  }

  // Conductor outermost, trace space innermost; the rejected list keeps the same order.
  geometry.reject_odd = true;
  geometry.sweepConductorSize = {true, {1.0, LengthMil}, {6.0, LengthMil}};
  geometry.sweepTraceSpace = {true, {1.0, LengthMil}, {4.0, LengthMil}};
  // The pairs come as (5,3), (5,4), (6,3), (6,4) with sums 8, 9, 9, 10. The first and last are
  // accepted and the middle two rejected, which is why the rejected trace spaces read 4, 3.
  accepted = geometry.getSweepCombinations(rejected);
  EXPECT_EQ(values(accepted, 0), QVector<double>({5, 6}));
  EXPECT_EQ(values(accepted, 2), QVector<double>({3, 4}));
  EXPECT_EQ(values(rejected, 0), QVector<double>({5, 6}));
  EXPECT_EQ(values(rejected, 2), QVector<double>({4, 3}));
}

TEST(MeshGeomFactory, MakesEveryTypeAndRefusesUnknownCodes) {
  for (int type = 0; type <= 5; ++type) {
    const QSharedPointer<MeshGeom> geometry = MeshGeom::createByType(type);
    ASSERT_FALSE(geometry.isNull()) << type;
    EXPECT_EQ(geometry->getGeometryType(), type);
    // The clone is asked for its type too, since a copy made as the plain base class would lose
    // it.
    EXPECT_EQ(geometry->clone()->getGeometryType(), type);
  }
  EXPECT_TRUE(MeshGeom::createByType(6).isNull());
  EXPECT_TRUE(MeshGeom::createByType(-1).isNull());
}

QByteArray encoded(const MeshGeom& geometry) {
  QByteArray bytes;
  SafeDataStream out(&bytes);
  geometry.encode(out);
  return bytes;
}

// Every field off its default.
MeshGeom populated() {
  // The derived class is needed just for its segments. The copy into a MeshGeom below keeps the
  // base fields and drops the overrides, so the result is of the same class the stream tests read
  // into.
  SquareGeometry square;
  square.referenceLength = {1.0, LengthMil};
  square.createSegments();
  MeshGeom g = square;
  g.points = {{1, 2}, {3, 4}};
  g.edges = {{0, 1, 0.0, 1.0, 2, 1, 0}};
  g.triangles = {{0, 1, 2, 3}};
  // The name goes beyond ASCII, so its UTF-8 length differs from its character count and a size
  // computed from characters would be wrong.
  g.conductorLabels = {{QStringLiteral("1\xc3\xa4"), 0.5, 0.25}};
  RegionDesc region;
  region.geometryType = RegionCircle;
  region.priority = 3;
  g.regions.definedRegions = {region};
  g.maxEdge = {0.2, LengthMm};
  g.pointX = 1.5;
  g.pointY = -2.5;
  g.n = 2;
  g.Ins = true;
  g.thickPlanes = true;
  g.symmetric = true;
  g.planeThickness = {1.2, LengthMil};
  g.conductorMaterial.name = "copper";
  g.conductorMaterial.type = PelzoMaterial::Metal;
  g.conductorMaterial.sigma = 5.8e7;
  g.skinDepthFrequency = 2e9;
  g.resultsLengthUnit = LengthUm;
  g.solverKind = 0;
  g.enhancedMesh = true;
  g.sweepDielectricSize = {true, {1.0, LengthMil}, {4.0, LengthMil}};
  g.sweepConductorSize = {true, {0.5, LengthMm}, {2.0, LengthCm}};
  g.sweepTraceSpace = {false, {3.0, LengthIn}, {9.0, LengthUm}};
  g.optimizeImpedance = true;
  g.optimizeImpedanceType = 1;
  g.optimizeImpedanceFreq = {3.0, FrequencyMHz};
  g.optimizeImpedanceValueOhm = 42.0;
  g.optimizeImpedanceDiffValueOhm = 85.0;
  return g;
}

void expectEqualGeometries(const MeshGeom& a, const MeshGeom& b) {
  // Comparing the bytes covers the values of all encoded fields, including those of the segments,
  // whose lists are compared below by length alone.
  EXPECT_EQ(encoded(a), encoded(b));
  EXPECT_EQ(a.segments.size(), b.segments.size());
  EXPECT_EQ(a.conductorLabels, b.conductorLabels);
  EXPECT_EQ(a.regions, b.regions);
  EXPECT_EQ(a.conductorMaterial, b.conductorMaterial);
}

TEST(MeshGeomStream, DefaultSizeAndRoundTrip) {
  const MeshGeom defaults;
  // Pins the size of the stored form: a field added or widened changes this number and breaks the
  // reading of existing data unless the version is handled.
  EXPECT_EQ(defaults.encodedSize(), 1408);
  EXPECT_EQ(encoded(defaults).size(), 1408);

  const MeshGeom original = populated();
  const QByteArray bytes = encoded(original);
  EXPECT_EQ(bytes.size(), original.encodedSize());
  SafeDataStream in(bytes);
  MeshGeom read;
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  // Reading must use up exactly what was written; leftover bytes would shift whatever follows in a
  // larger stream.
  EXPECT_TRUE(in.atEnd());
  expectEqualGeometries(read, original);
}

TEST(MeshGeomStream, OlderVersionsKeepTheLaterFields) {
  const QByteArray bytes = encoded(populated());
  // Bytes behind `symmetric` from version 2, 3 and 4 on.
  const int tail[] = {8 + 1 + 75 + 1 + 4 + 12 + 16, 1 + 75 + 1 + 4 + 12 + 16, 75 + 1 + 4 + 12 + 16};
  for (int version = 1; version <= 3; ++version) {
    SCOPED_TRACE(version);
    // Cuts the current form down to an older one. For version 3 the last 108 bytes go: 75 for
    // three sweeps, each a flag and two 12-byte lengths, and 33 for the impedance fields. Version
    // 2 also loses the flag before them, and version 1 another 8 bytes for the frequency.
    QByteArray old = bytes.left(bytes.size() - tail[version - 1]);
    // The stream stores integers with the highest byte first, so byte 3 is the low byte of the
    // leading version number.
    old[3] = char(version);
    SafeDataStream in(old);
    MeshGeom read;
    // These values differ from the ones in populated(), so a field the old form lacks can be told
    // from one that was read.
    read.skinDepthFrequency = 7.0;
    read.enhancedMesh = false;
    read.optimizeImpedanceValueOhm = 11.0;
    read.sweepConductorSize.stop = {9.0, LengthFt};
    read.unserialize(in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(read.skinDepthFrequency, version >= 2 ? 2e9 : 7.0);
    // Version 3 brings the stored true; before that the preset false remains.
    EXPECT_EQ(read.enhancedMesh, version >= 3);
    EXPECT_EQ(read.optimizeImpedanceValueOhm, 11.0);
    EXPECT_EQ(read.sweepConductorSize.stop.unit, LengthFt);
    EXPECT_EQ(read.n, 2);
    EXPECT_EQ(read.conductorMaterial.name, "copper");
  }
}

// Writes through a plain QDataStream, so a test can compose records that encode would not produce.
QByteArray build(const std::function<void(QDataStream&)>& write) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  write(out);
  return bytes;
}

TEST(MeshGeomStream, RefusesBadVersionsAndImpossibleCounts) {
  orim_test::LogCapture log;
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* logged;
  };
  const Case cases[] = {
      {"version 0", build([](QDataStream& s) { s << qint32(0); }),
       "Core::Mesh::MeshGeom::unserialize(): Datastream version mismatch: Found version 0, "
       "expected >=1, <=4."},
      {"version 5", build([](QDataStream& s) { s << qint32(5); }),
       "Core::Mesh::MeshGeom::unserialize(): Datastream version mismatch: Found version 5, "
       "expected >=1, <=4."},
      {"segment version 2", build([](QDataStream& s) {
         // A valid outer version and a count of one segment, whose own version is the bad one. The
         // 80 bytes of filler keep the stream from simply ending too early.
         s << qint32(4) << qint64(1) << qint32(2);
         for (int i = 0; i < 20; ++i) s << qint32(0);
       }),
       ">>(): Datastream version mismatch: Found version 2, expected >=1, <=1."},
      {"2^30 segments in 50 bytes", build([](QDataStream& s) {
         // 4 + 8 + 38 = 50 bytes. The count has to be refused against the bytes present, before
         // memory for 2^30 records is requested.
         s << qint32(4) << (qint64(1) << 30);
         for (int i = 0; i < 38; ++i) s << qint8(0);
       }),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    SafeDataStream in(c.bytes);
    MeshGeom read;
    // A marker value: still finding 9 afterwards shows that the refused stream did not set this
    // field.
    read.n = 9;
    read.unserialize(in);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_EQ(read.n, 9);
    EXPECT_TRUE(log.contains(c.logged)) << log.text();
  }
}

TEST(MeshGeomStream, VersionOneLabelsCarryQtStrings) {
  MeshGeom original;
  original.conductorLabels = {{QStringLiteral("trace \xc3\xa9"), 1.0, 2.0}};
  const QByteArray bytes = encoded(original);
  // Version, four empty lists, the label count; then the label record.
  const int at = 4 + 4 * 8 + 8;
  // The length of the label record in its current form, 28 fixed bytes plus the name in UTF-8. It
  // must be exact, or the bytes after the exchanged record would not line up.
  const int label_size = 28 + original.conductorLabels[0].name.toUtf8().size();
  // The version 1 record writes the name as a QString, which QDataStream stores as UTF-16 behind a
  // 32-bit byte count.
  const QByteArray label = build(
      [&](QDataStream& s) { s << qint32(1) << original.conductorLabels[0].name << 1.0 << 2.0; });
  // Swaps that single record and keeps everything before and after it, so the outer form is still
  // the current version.
  QByteArray old = bytes.left(at) + label + bytes.mid(at + label_size);
  SafeDataStream in(old);
  in.setNativeFormsEnabled(true);  // the compatible mode in which such records are read
  MeshGeom read;
  read.unserialize(in);
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(read.conductorLabels, original.conductorLabels);
}

}  // namespace
