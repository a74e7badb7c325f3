#include "core/utilities/rational_fit.h"

#include <QCoreApplication>

#include <cmath>
#include <exception>

#include "core/utilities/lapack_p.h"
#include "core/utilities/passivity_violation.h"
#include "core/utilities/residue_perturbation.h"
#include "core/utilities/vector_fitting_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

namespace Core {
namespace Utilities {

using cd = std::complex<double>;

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Utilities", text);
}

QString general6(double value) {
  return QString::number(value, 'g', 6);
}

// Starting poles: conjugate pairs with small damping, spread over the band.
ComplexVector startingPoles(const ComplexVector& s, int N, int Ns) {
  ComplexVector poles(N, cd(0.0, 0.0));
  const int M = N / 2;
  QVector<double> beta(M);
  if (N <= 2) {
    if (M > 0)
      beta[0] = s[Ns - 1].imag();
  } else if (N < Ns) {
    const int E = Ns / N;
    for (int i = 0; i < M; ++i) beta[i] = s[2 * E * i].imag();
  } else {
    const double last = s[Ns - 1].imag();
    const double first = (s[0].imag() == 0.0 && Ns > 1) ? s[1].imag() : s[0].imag();
    // A single pair (M = 1) has no spacing; it sits at the band's top.
    for (int i = 0; i < M; ++i) beta[i] = M > 1 ? first + (last - first) * i / (M - 1) : last;
  }
  for (int i = 0; i < M; ++i) {
    poles[2 * i] = cd(-0.001 * beta[i], -beta[i]);
    poles[2 * i + 1] = cd(-0.001 * beta[i], beta[i]);
  }
  return poles;
}

void symmetrise(ComplexVector& C, QVector<double>& D, int G, int N) {
  for (int r = 0; r < G; ++r)
    for (int c = r + 1; c < G; ++c) {
      for (int k = 0; k < N; ++k) {
        cd& a = C[(r * G + c) * N + k];
        cd& b = C[(c * G + r) * N + k];
        const cd mean((a.real() + b.real()) / 2.0, (a.imag() + b.imag()) / 2.0);
        a = b = mean;
      }
      double& a = D[r * G + c];
      double& b = D[c * G + r];
      a = b = (a + b) / 2.0;
    }
}

// Writes D_e + Σ_k C_{e,k}/(j·2π·f_l − p_k) at out[l·Nc + e].
void evaluate(const ComplexVector& poles, const ComplexVector& C, const QVector<double>& D, int N,
              int Nc, int modelElements, const QVector<double>& frequencies, int count,
              ComplexVector& out) {
  if (out.size() < Nc * count)
    out.resize(Nc * count);
  std::fill(out.begin(), out.begin() + Nc * count, cd(0.0, 0.0));
  ComplexVector inverse(N);
  for (int l = 0; l < count; ++l) {
    const cd s(0.0, 2.0 * M_PI * frequencies[l]);
    for (int k = 0; k < N; ++k) inverse[k] = 1.0 / (s - poles[k]);
    for (int e = 0; e < modelElements; ++e) {
      cd sum = D[e];
      const cd* c = C.constData() + e * N;
      for (int k = 0; k < N; ++k) sum += c[k] * inverse[k];
      out[l * Nc + e] = sum;
    }
  }
}

// Violations beyond this multiple of the highest sample frequency are not
// enforced (see Assessed::assess).
constexpr double kFarAboveData = 1000.0;

// A model during passivity enforcement with its figures: the largest
// singular value of D, the violations of the model (searched only once D is
// passive) and its rms error against the data.
struct Assessed {
  Assessed(int G, int N, const ComplexVector& poles, ComplexVector C, QVector<double> D)
      : G(G), N(N), poles(&poles), C(std::move(C)), D(std::move(D)) {}

  void assess(const ComplexVector& f, const QVector<double>& freq, int Ns, int Nc,
              int modelElements) {
    double highestOmega = 0.0;
    for (int l = 0; l < Ns; ++l) highestOmega = std::max(highestOmega, 2.0 * M_PI * freq[l]);
    ComplexVector Dc(G * G);
    for (int i = 0; i < G * G; ++i) Dc[i] = D[i];
    sigmaD = largestSingularValue(G, Dc);
    points.clear();
    maxValue = 0.0;
    maxOmega = 0.0;
    if (sigmaD <= 1.0) {
      FrequencyBandList bands;
      const int count = findViolationBands(G, N, *poles, C, D, bands);
      QVector<double> found;
      findViolationExtrema(G, N, count, bands, *poles, C, D, found, maxValue, maxOmega);
      // Far above the data the response tends to D, whose largest singular
      // value the enforcement holds at 0.999999, and may approach it from
      // above by a few millionths. Such a violation says nothing about the
      // band, and mending it through residues whose basis has all but
      // vanished there moves the whole band: it is left alone.
      maxValue = 0.0;
      maxOmega = 0.0;
      for (double omega : found) {
        if (omega > kFarAboveData * highestOmega)
          continue;
        points.append(omega);
        const double value = sigmaAt(omega);
        if (value > maxValue) {
          maxValue = value;
          maxOmega = omega;
        }
      }
    }
    ComplexVector fitted;
    ComplexVector full(Nc * N, cd(0.0, 0.0));
    QVector<double> fullD(Nc, 0.0);
    std::copy(C.constBegin(), C.constEnd(), full.begin());
    std::copy(D.constBegin(), D.constEnd(), fullD.begin());
    evaluate(*poles, full, fullD, N, Nc, modelElements, freq, Ns, fitted);
    double sum = 0.0;
    for (int l = 0; l < Ns; ++l)
      for (int e = 0; e < Nc; ++e) sum += std::norm(fitted[l * Nc + e] - f[l * Nc + e]);
    rms = std::sqrt(sum / (static_cast<double>(Nc) * Ns));
  }
  // The largest singular value of the model at angular frequency omega.
  double sigmaAt(double omega) const {
    const cd s(0.0, omega);
    ComplexVector S(G * G);
    for (int e = 0; e < G * G; ++e) {
      cd sum = D[e];
      for (int k = 0; k < N; ++k) sum += C[e * N + k] / (s - (*poles)[k]);
      S[e] = sum;
    }
    return largestSingularValue(G, S);
  }
  bool passive() const { return sigmaD <= 1.0 && points.isEmpty(); }
  // How far from passive: the largest singular value of D while it exceeds
  // 1, else the worst violation found (0 for none); NaN counts as infinite.
  double violation() const {
    const double v = sigmaD > 1.0 ? sigmaD : points.isEmpty() ? 0.0 : maxValue;
    return std::isnan(v) || std::isnan(rms) ? INFINITY : v;
  }
  // Passive beats violating; then the smaller violation; then the smaller rms.
  bool betterThan(const Assessed& other) const {
    if (passive() != other.passive())
      return passive();
    if (!passive() && violation() != other.violation())
      return violation() < other.violation();
    return rms < other.rms;
  }

  int G, N;
  const ComplexVector* poles;
  ComplexVector C;
  QVector<double> D;
  double sigmaD = 0.0, maxValue = 0.0, maxOmega = 0.0, rms = 0.0;
  QVector<double> points;
};

}  // namespace

void enforceResiduePassivity(int Ns, const ComplexVector& f, int Nc, const QVector<double>& freq,
                             int N, ComplexVector& fitted, QVector<double>& fittedFreq,
                             ComplexVector& extra, const QVector<double>& extraFreq, int Nx,
                             double& rmsError, bool enforce, int maxIterations,
                             ComplexVector& poles, ComplexVector& residues, QVector<double>& D,
                             bool outputModel, bool fitConstantTerm) {
  UTILITIES_HARD_ASSERT(Ns > 0 && Nc > 0 && N > 0 && f.size() >= Ns * Nc && freq.size() >= Ns &&
                        extraFreq.size() >= Nx);
  const Detail::SerialLapackScope serial;
  ComplexVector s(Ns);
  for (int l = 0; l < Ns; ++l) s[l] = cd(0.0, 2.0 * M_PI * freq[l]);

  const int G = static_cast<int>(std::floor(std::sqrt(static_cast<double>(Nc))));
  const int H = G * (G + 1) / 2;
  ComplexVector modelPoles = startingPoles(s, N, Ns);

  ComplexVector packed(H * Ns);
  int u = 0;
  for (int r = 0; r < G; ++r)
    for (int c = r; c < G; ++c, ++u)
      for (int l = 0; l < Ns; ++l) packed[u * Ns + l] = f[l * Nc + r * G + c];

  ComplexVector packedResidues;
  QVector<double> packedD;
  vectfit3(packed, s, modelPoles, modelPoles, packedResidues, packedD, N, Ns, H, fitConstantTerm);

  // The model proper covers the G² elements; entries beyond stay zero.
  const int modelElements = G * G;
  ComplexVector C(Nc * N, cd(0.0, 0.0));
  QVector<double> Dm(Nc, 0.0);
  u = 0;
  for (int r = 0; r < G; ++r)
    for (int c = r; c < G; ++c, ++u) {
      for (int k = 0; k < N; ++k)
        C[(r * G + c) * N + k] = C[(c * G + r) * N + k] = packedResidues[u * N + k];
      Dm[r * G + c] = Dm[c * G + r] = packedD[u];
    }

  if (enforce && maxIterations > 0) {
    // Each step is a linearisation: far from passivity it can overshoot and
    // leave a model worse than the one it started from. A step is therefore
    // cut back (halved up to four times) while it more than doubles the
    // excess of the worst violation over 1,
    // the best model seen is kept, and a model that fits the data more than
    // ten times worse than the unenforced fit is refused rather than
    // returned as a success.
    Assessed current(G, N, modelPoles, C.mid(0, modelElements * N), Dm.mid(0, modelElements));
    current.assess(f, freq, Ns, Nc, modelElements);
    const double unenforcedRms = current.rms;
    // Data that violate passivity themselves cannot be fitted closer than by
    // their excess once the model is passive: the accuracy kept is measured
    // against the larger of the unenforced error and that excess.
    double excess = 0.0;
    {
      ComplexVector sampled;
      evaluate(modelPoles, C, Dm, N, Nc, modelElements, freq, Ns, sampled);
      ComplexVector S(G * G);
      for (int l = 0; l < Ns; ++l) {
        for (int r = 0; r < G; ++r)
          for (int c = 0; c < G; ++c) S[r * G + c] = sampled[l * Nc + r * G + c];
        excess = std::max(excess, largestSingularValue(G, S) - 1.0);
      }
    }
    const double allowedRms = 10.0 * std::max(unenforcedRms, excess);
    Assessed best = current;
    bool passiveDShown = false;
    ComplexVector Cnew;
    QVector<double> Dnew;
    bool stepFailed = false;
    for (int it = 0; it < maxIterations; ++it) {
      if (current.sigmaD <= 1.0) {
        if (!passiveDShown) {
          emitMessageOutput(
              MessageLevel::Info,
              tr("D matrix is passive; max violation=%1.").arg(general6(current.sigmaD)));
          passiveDShown = true;
        }
        if (!current.points.isEmpty()) {
          const double fMax = current.maxOmega / 1e9 / (2.0 * M_PI);
          emitMessageOutput(MessageLevel::Info,
                            tr("Enforcing residues C; #%1 iteration out of max %2; max "
                               "violation=%3 at frequency point %4.")
                                .arg(it)
                                .arg(maxIterations)
                                .arg(general6(current.maxValue))
                                .arg(general6(fMax)));
        } else {
          emitMessageOutput(MessageLevel::Info,
                            tr("Enforcing finished successfully; #%1 iteration out of max %2.")
                                .arg(it)
                                .arg(maxIterations));
          break;
        }
      } else {
        emitMessageOutput(MessageLevel::Info,
                          tr("Enforcing residues D; #%1 iteration out of max %2; max "
                             "violation=%3.")
                              .arg(it)
                              .arg(maxIterations)
                              .arg(general6(current.sigmaD)));
      }
      ComplexVector omegas;
      for (double omega : current.points) omegas.append(cd(0.0, omega));
      try {
        perturbResidues(1.0, G, N, Ns, modelPoles, current.C, current.D, s, omegas, omegas.size(),
                        Cnew, Dnew);
      } catch (const std::exception&) {
        // A singular step system (violations that no residue change can
        // reach): no further step, the best model so far decides below.
        stepFailed = true;
        break;
      }
      symmetrise(Cnew, Dnew, G, N);
      Assessed next = current;
      bool improved = false;
      for (int cut = 0; cut <= 4 && !improved; ++cut) {
        const double fraction = 1.0 / double(1 << cut);
        for (int i = 0; i < next.C.size(); ++i)
          next.C[i] = current.C[i] + fraction * (Cnew[i] - current.C[i]);
        for (int i = 0; i < next.D.size(); ++i)
          next.D[i] = current.D[i] + fraction * (Dnew[i] - current.D[i]);
        next.assess(f, freq, Ns, Nc, modelElements);
        // Within the linearisation the excess over 1 shrinks; a step that more
        // than doubles it has left it.
        // So has a step that moves the model much further than the excess it
        // removes: lowering a singular value by e at a frequency takes a
        // change of the response of about e there.
        const double excess = current.violation() - 1.0;
        improved = next.violation() - 1.0 <= 2.0 * excess &&
                   next.rms <= current.rms + 10.0 * std::max(excess, 1e-6);
      }
      // When no part of the step helps, its smallest part is taken: the next
      // linearisation starts from a different model, and the best model seen
      // is kept whatever the later steps do.
      if (next.D != current.D && next.sigmaD <= 1.0) {
        // A new constant term moves the whole band, and the residue step that
        // came with it compensates only within the eigenvectors of each
        // residue matrix. Fitting the residues again to the data for the
        // same poles and the new constant term recovers the accuracy; the
        // refit is kept when it fits better.
        Assessed refit = next;
        ComplexVector rest(H * Ns), packedC;
        int u = 0;
        for (int r = 0; r < G; ++r)
          for (int c = r; c < G; ++c, ++u)
            for (int l = 0; l < Ns; ++l) rest[u * Ns + l] = packed[u * Ns + l] - next.D[r * G + c];
        fitResidues(rest, s, modelPoles, N, Ns, H, packedC);
        u = 0;
        for (int r = 0; r < G; ++r)
          for (int c = r; c < G; ++c, ++u)
            for (int k = 0; k < N; ++k)
              refit.C[(r * G + c) * N + k] = refit.C[(c * G + r) * N + k] = packedC[u * N + k];
        refit.assess(f, freq, Ns, Nc, modelElements);
        if (refit.rms < next.rms)
          next = refit;
      }
      current = next;
      if (current.betterThan(best))
        best = current;
    }
    if (current.betterThan(best))
      best = current;
    if (!(best.rms <= allowedRms) || (stepFailed && !best.passive()))
      UTILITIES_THROW_RUNTIME_ERROR(
          tr("Passivity enforcement could not keep the model accurate. rms error %1 against %2 "
             "unenforced; max violation %3.")
              .arg(general6(best.rms))
              .arg(general6(unenforcedRms))
              .arg(general6(best.violation())));
    std::copy(best.C.constBegin(), best.C.constEnd(), C.begin());
    std::copy(best.D.constBegin(), best.D.constEnd(), Dm.begin());
  }

  evaluate(modelPoles, C, Dm, N, Nc, modelElements, freq, Ns, fitted);
  double sum = 0.0;
  for (int l = 0; l < Ns; ++l)
    for (int e = 0; e < Nc; ++e) sum += std::norm(fitted[l * Nc + e] - f[l * Nc + e]);
  rmsError = std::sqrt(sum / (static_cast<double>(Nc) * Ns));
  if (fittedFreq.size() < Ns)
    fittedFreq.resize(Ns);
  std::copy(freq.constBegin(), freq.constBegin() + Ns, fittedFreq.begin());

  if (Nx > 0)
    evaluate(modelPoles, C, Dm, N, Nc, modelElements, extraFreq, Nx, extra);

  if (outputModel) {
    poles = modelPoles;
    residues = C;
    D = Dm;
  }
}

}  // namespace Utilities
}  // namespace Core
