#include "core/utilities/rational_fit.h"

#include <QCoreApplication>

#include <cmath>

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
    bool passiveDShown = false;
    ComplexVector Cmodel = C.mid(0, modelElements * N), Cnew;
    QVector<double> Dmodel = Dm.mid(0, modelElements), Dnew;
    for (int it = 0; it < maxIterations; ++it) {
      ComplexVector Dc(G * G);
      for (int i = 0; i < G * G; ++i) Dc[i] = Dmodel[i];
      const double sigmaD = largestSingularValue(G, Dc);
      QVector<double> points;
      ComplexVector omegas;
      if (sigmaD <= 1.0) {
        if (!passiveDShown) {
          emitMessageOutput(MessageLevel::Info,
                            tr("D matrix is passive; max violation=%1.").arg(general6(sigmaD)));
          passiveDShown = true;
        }
        FrequencyBandList bands;
        const int count = findViolationBands(G, N, modelPoles, Cmodel, Dmodel, bands);
        double maxValue = 0.0, maxOmega = 0.0;
        findViolationExtrema(G, N, count, bands, modelPoles, Cmodel, Dmodel, points, maxValue,
                             maxOmega);
        if (!points.isEmpty()) {
          const double fMax = maxOmega / 1e9 / (2.0 * M_PI);
          emitMessageOutput(MessageLevel::Info,
                            tr("Enforcing residues C; #%1 iteration out of max %2; max "
                               "violation=%3 at frequency point %4.")
                                .arg(it)
                                .arg(maxIterations)
                                .arg(general6(maxValue))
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
                              .arg(general6(sigmaD)));
      }
      for (double omega : points) omegas.append(cd(0.0, omega));
      perturbResidues(1.0, G, N, Ns, modelPoles, Cmodel, Dmodel, s, omegas, omegas.size(), Cnew,
                      Dnew);
      Cmodel = Cnew;
      Dmodel = Dnew;
      symmetrise(Cmodel, Dmodel, G, N);
    }
    std::copy(Cmodel.constBegin(), Cmodel.constEnd(), C.begin());
    std::copy(Dmodel.constBegin(), Dmodel.constEnd(), Dm.begin());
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
