#pragma once
// The measured structures of the EUL FEXT tests: what the fake IMLCRun's own model gives for a
// stripline stack-up of known core and prepreg Dk, so that the core/prepreg search must find
// those values again; and the same structures between two fixture halves with their 2x-thru.

#include "core/material_characterization/eul_fext.h"
#include "core/port_network/port_network.h"

#include <QString>

#include <utility>

namespace orim_test {

constexpr double kEulFextDkCore = 3.62;
constexpr double kEulFextDkPrepreg = 3.98;
constexpr double kEulFextDf = 0.01;

// For a test program that has no settings store of its own: makes one once, in a temporary
// folder, then configures the fake as IMLCRun and chooses IMLCRun.
void useFakeImlcrun();

// IMLCRun is the fake (FAKE_IMLCRUN_BINARY), chosen over the built-in solver, in the store the
// process already has.
void configureFakeImlcrun();

// The settings file of a solver process started with XDG_CONFIG_HOME at config_home: IMLCRun
// is the fake, chosen or not. False when the file cannot be written.
bool configureSolverFakeImlcrun(const QString& config_home, bool use_imlcrun);

// The fake's model of the THRU (eul_structure false) or the EUL structure of `settings` for the
// true values above, run in tmp_dir, resampled onto `points` points from 0 to 20 GHz: the
// mixed-mode 4-port (differential 1, 2, common 1, 2), or the 2-port of a single-ended THRU.
// IMLCRun must be configured as the fake in this process's settings.
PelzoParameterMatrix fakeEulFextModel(const Core::EulFextSettings& settings, const QString& tmp_dir,
                                      bool eul_structure, int points);

// The model as a measured network named `name`: a 4-port single-ended in odd/even port order,
// a 2-port as it is.
PortNetworkPtr measuredEulFextNetwork(const PelzoParameterMatrix& model, const QString& name);

// The total structure of the model between 1 in halves of a 50 ohm line (one per trace), and the
// 2x-thru of those halves, both single-ended and odd/even like measuredNetwork.
std::pair<PortNetworkPtr, PortNetworkPtr> fixturedEulFextNetworks(const PelzoParameterMatrix& model,
                                                                  const QString& name);

}  // namespace orim_test
