#pragma once
// Smart fixture de-embedding: removes the fixtures that a settings value
// places on the ports of a total structure (instrument - left fixture - DUT -
// right fixture - instrument) and gives the device alone; the one-call form
// from a single 2x-thru or 1x standard; the fixture-network builder the
// error bounds and sweeps share; and the two fixture helpers of the wizard.
//
// Layouts: a 2-port total with 2-port fixtures, or a 4-port total with 2- or
// 4-port fixtures. Port orders: 1 sequential (line j joins ports j and j +
// n), 0 odd/even (line j joins ports 2j - 1 and 2j); all cascading is done in
// sequential order. Settings that do not fit the total are refused
// (ERuntimeError) before anything changes.

#include "core/port_network/port_network.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"

namespace Core {

// Splits `fixture_2x` into halves (stored into the two out networks, which
// keep the uncorrected halves), builds the settings of the two halves,
// optionally auto-corrects them and de-embeds, single-ended or, with
// `modal_deembedding`, in mixed mode without mode conversion. fixture_type:
// 1 "1x Open", 2 "1x Short", 3 "1x Short_Open", anything else "2x Thru".
// The result carries the total's port order. The standard and the total are
// read as their S forms; the device comes back as S at their reference, and a
// standard and a total of different references are refused by name
// (sfd_inputs.h).
void sfdCalculate(const PortNetworkPtr& fixture_2x, const PortNetworkPtr& total_matrix,
                  PortNetworkPtr result, PortNetworkPtr out_left_fixture_block,
                  PortNetworkPtr out_right_fixture_block, bool modal_deembedding,
                  bool autocorrection, int fixture_type);

// Characterises one fixture network (the time-gated run with the impedance
// estimated) into left and right halves; a null half network is replaced by
// a new one (the pointers are references for that reason).
void sfdExtractFixtures(PortNetworkPtr& left, PortNetworkPtr& right, const PortNetworkPtr& fixture,
                        int fixture_type, bool tdr_method);

// De-embeds the settings' fixtures from `total`: the result network (a new
// one when null) holds the device, named "result_pn". The fixture blocks of
// the settings are prepared in place: sequential order, the common grid,
// flipped fixtures reversed once. A settings value is de-embedded once.
void sfdDeembed(const PelzoParameterMatrix& total, SmartFixtureDeembeddingSettings& settings,
                PortNetworkPtr& result);

// The left and right fixture networks of the whole structure on the total's
// points: ideal thrus where no fixture sits. Nothing happens without
// fixtures. Every placed block must have the total's frequency points.
void sfdCascadeFixtureBlocks(QVector<SmartFixture> fixtures,
                             QVector<SmartTotalStructurePortInfo> port_infos,
                             PelzoParameterMatrix& left, PelzoParameterMatrix& right,
                             const PelzoParameterMatrix& total);

// A copy of `block` without the couplings between the two halves of its port
// list (the mode conversion of a mixed-mode matrix), single-ended, in odd/even
// order (ports 2 and 3 exchanged, code 0) or sequential (code 1). Refuses what
// sfdCheckRemoveDCModes refuses, before anything is done.
PortNetworkPtr sfdRemoveDCModes(const PortNetworkPtr& block, bool port_order_odd_even);

// Refuses (ERuntimeError) a block that sfdRemoveDCModes cannot give back in
// the asked order: odd/even order is made by exchanging ports 2 and 3, so it
// takes a 4-port (one differential pair) only. Sequential order takes any
// port count. Callers that prepare the block first check the source with it.
void sfdCheckRemoveDCModes(const PortNetworkPtr& block, bool port_order_odd_even);

// One "1x Short_Open" fixture from a paired short and open: the open's
// reflections on the first ports, the short's on the second, no transmission.
SmartFixture sfdMakeShortOpenFixture(const SmartFixture& short_fixture,
                                     const SmartFixture& open_fixture);

// Refuses (ERuntimeError) a total structure of fewer than 3 frequency points:
// the fixtures are resampled onto its points.
void sfdCheckTotalFit(const PelzoParameterMatrix& total);

// Refuses (ERuntimeError) port infos and fixtures that do not fit a total of
// `total_ports` ports: unknown fixture indices, fixtures without a block, of
// fewer than 3 frequency points or of different port counts, ports outside
// the total, other layouts.
void sfdCheckSettingsFit(const SmartFixtureDeembeddingSettings& settings, int total_ports);

}  // namespace Core
