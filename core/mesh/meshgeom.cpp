/*
 * Turns a cross-section's segments into a mesh and lists the combinations of its dimension sweeps,
 * leaving the shape itself to subclasses. remesh calls the virtual createSegments and meshes
 * whatever that leaves in `segments`; setSegments is the helper that joins lists into it and snaps
 * close ends together. getSweepCombinations reads the current sizes through virtual getters and
 * lets checkSweepingParameters accept or reject each combination. Base versions that a subclass
 * has to replace log an error and return without throwing.
 */
#include "core/mesh/meshgeom.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {
namespace Mesh {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Mesh::MeshGeom", text);
}

void mustBeReimplemented(const char* function) {
  logError(QString::fromLatin1(formatFunctionName(function, true)) +
           QStringLiteral("Must be reimplemented."));
}

double distance(double x1, double y1, double x2, double y2) {
  return std::hypot(x1 - x2, y1 - y2);
}

// Number of values from `start` to `stop` by `step`; 0 for a step that is not positive and
// finite or a stop below the start.
int sweepCount(double start, double step, double stop) {
  if (!(step > 0.0) || !std::isfinite(step))
    return 0;
  // From 4 to 10 by 2 gives 4 values, from 4 to 9 by 2 gives 3. The negated comparison below also
  // turns NaN into 0, and the cap keeps the cast to int in range.
  const double count = std::floor((stop - start) / step) + 1.0;
  if (!(count >= 1.0))
    return 0;
  return count >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                          : static_cast<int>(count);
}

}  // namespace

OptimizeImpedanceType parseOptimizeImpedanceType(const QString& text) {
  if (text == QLatin1String("differential"))
    return 1;
  return 0;
}

QString formatElapsedTime(qint64 milliseconds) {
  // The duration is read as a moment after the epoch, in UTC because a local offset could shift
  // the minutes. With the untranslated pattern, 125000 gives "2 min 5 sec"; the quotes keep the
  // words from being read as date fields.
  return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC).toString(tr("m 'min' s 'sec'"));
}

MeshGeom::~MeshGeom() = default;

QSharedPointer<MeshGeom> MeshGeom::clone() const {
  // Copies only the MeshGeom part, so a subclass must override this to keep its own type and
  // fields.
  return QSharedPointer<MeshGeom>(new MeshGeom(*this));
}

QVector<PelzoMaterial*> MeshGeom::getMaterials() {
  // The pointers lead to members of this object, so the caller must not delete them or use them
  // after the geometry is gone.
  return {&airMaterial, &conductorMaterial, &dielectricMaterial, &planeMaterial};
}

void MeshGeom::createSegments() {
  mustBeReimplemented("Core::Mesh::MeshGeom::createSegments");
}

bool MeshGeom::checkSweepingParameters(const LengthValue&, const LengthValue&, const LengthValue&,
                                       bool) {
  mustBeReimplemented("Core::Mesh::MeshGeom::checkSweepingParameters");
  // Without an override, every sweep combination counts as accepted.
  return true;
}

void MeshGeom::serializeInput(QXmlStreamWriter&, bool) const {
  mustBeReimplemented("Core::Mesh::MeshGeom::serializeInput");
}

void MeshGeom::unserializeInput(QXmlStreamReader&, const QString&) {
  mustBeReimplemented("Core::Mesh::MeshGeom::unserializeInput");
}

void MeshGeom::serializeInputDocument(QXmlStreamWriter&, bool) const {
  mustBeReimplemented("Core::Mesh::MeshGeom::serializeInputDocument");
}

bool MeshGeom::unserializeInputDocument(QXmlStreamReader&, const QString&) {
  mustBeReimplemented("Core::Mesh::MeshGeom::unserializeInputDocument");
  return false;
}

void MeshGeom::makeSegment(const QPointF& start, const QPointF& end, qint32 left_region,
                           qint32 right_region, qint32 kind, QVector<MeshSegment>& list) {
  list.resize(1);
  // The values are matched by position, and MeshSegment declares both x before both y.
  list[0] = MeshSegment{start.x(), end.x(), start.y(), end.y(), left_region, right_region, kind};
}

void MeshGeom::setSegments(const QVector<MeshSegment>* lists, int count) {
  // `segments` is emptied before the lists are read, so it must not be one of them. The order of
  // the lists matters too, since snapping moves only the ends of later segments.
  segments.clear();
  int total = 0;
  for (int i = 0; i < count; ++i) total += lists[i].size();
  segments.reserve(total);
  for (int i = 0; i < count; ++i) segments += lists[i];
  snapSegmentEndPoints();
}

void MeshGeom::snapSegmentEndPoints() {
  const double tolerance = 1e-4 * inResultsUnit(referenceLength);
  if (!(tolerance > 0.0))
    return;
  // Segment i is compared only with segments that are already settled. With a reference length of
  // 10 the tolerance is 0.001. The tests run one after another on the end as moved so far, so the
  // last match wins.
  for (int i = 1; i < segments.size(); ++i) {
    MeshSegment& a = segments[i];
    for (int j = 0; j < i; ++j) {
      const MeshSegment& b = segments[j];
      if (distance(a.x1, a.y1, b.x1, b.y1) < tolerance) {
        a.x1 = b.x1;
        a.y1 = b.y1;
      }
      if (distance(a.x1, a.y1, b.x2, b.y2) < tolerance) {
        a.x1 = b.x2;
        a.y1 = b.y2;
      }
      if (distance(a.x2, a.y2, b.x1, b.y1) < tolerance) {
        a.x2 = b.x1;
        a.y2 = b.y1;
      }
      if (distance(a.x2, a.y2, b.x2, b.y2) < tolerance) {
        a.x2 = b.x2;
        a.y2 = b.y2;
      }
    }
  }
}

double MeshGeom::meshMaxEdge() const {
  return inResultsUnit(maxEdge);
}

void MeshGeom::remesh() {
  QElapsedTimer timer;
  timer.start();
  if (solverKind != 2)
    planeThickness = LengthValue{0.0, LengthMil};
  try {
    // createSegments must come first, since the mesher reads the list it fills. If the mesher then
    // fails, the previous mesh stays, while `segments` and `planeThickness` may already have
    // changed.
    createSegments();
    meshSegments(segments, meshMaxEdge(), points, edges, triangles);
    emitMessageOutput(MessageLevel::Info,
                      tr("Total time: %1").arg(formatElapsedTime(timer.elapsed())));
  } catch (...) {
    // The mesher's own reason has been reported where it arose.
    throw EWrapperMessageError(tr("Cannot create geometry."), "Core::Mesh::MeshGeom::remesh",
                               __FILE__, __LINE__);
  }
}

QVector<SweepCombination> MeshGeom::getSweepCombinations(QVector<SweepCombination>& rejected) {
  const LengthValue c0 = getConductorSize();
  const LengthValue d0 = getDielectricSize();
  const LengthValue t0 = getTraceSpace();
  auto range = [](const SweepRange& sweep, const LengthValue& start, double& step) {
    // A disabled sweep runs from the current value to itself by 1 and so counts one value. An
    // enabled sweep with a step of 0 counts none, and the loops below then yield no combination at
    // all, not even a rejected one.
    step = sweep.enabled ? sweep.step.value : 1.0;
    const double stop = sweep.enabled ? sweep.stop.value : start.value;
    return sweepCount(start.value, step, stop);
  };
  double step_c = 0;
  double step_d = 0;
  double step_t = 0;
  const int count_c = range(sweepConductorSize, c0, step_c);
  const int count_d = range(sweepDielectricSize, d0, step_d);
  const int count_t = range(sweepTraceSpace, t0, step_t);
  const bool single_ended = optimizeImpedanceType == 0;
  QVector<SweepCombination> accepted;
  for (int i = 0; i < count_c; ++i) {
    for (int j = 0; j < count_d; ++j) {
      for (int k = 0; k < count_t; ++k) {
        // Each value is computed from the start, not by repeated adding, so rounding errors do not
        // build up along the sweep.
        const SweepCombination combination{LengthValue{c0.value + i * step_c, c0.unit},
                                           LengthValue{d0.value + j * step_d, d0.unit},
                                           LengthValue{t0.value + k * step_t, t0.unit}};
        if (checkSweepingParameters(combination[0], combination[1], combination[2], single_ended))
          accepted.append(combination);
        else
          rejected.append(combination);
      }
    }
  }
  return accepted;
}

}  // namespace Mesh
}  // namespace Core
