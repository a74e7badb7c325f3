#include "core/sfd/sfd_inputs.h"

#include "core/port_network/reference_impedance_check.h"
#include "core/port_network/scattering_reference.h"
#include "core/sfd/sfd_algo_p.h"

#include <vector>

namespace Core {

using SfdDetail::trSfd;

void sfdFixturesToScatteringForm(SmartFixtureDeembeddingSettings& settings) {
  for (SmartFixture& fixture : settings.fixtures_) {
    // setBlock would drop the time form, which the de-embedding never reads;
    // the block is replaced directly so that the value stays as it was.
    fixture.block_ = networkScatteringForm(fixture.block_);
    fixture.source_2x_block_ = networkScatteringForm(fixture.source_2x_block_);
  }
}

void sfdRequireCommonReference(const PortNetwork& standard, const PortNetwork& total) {
  requireCommonReferenceImpedance({namedReferenceImpedance(standard, trSfd("the fixture standard")),
                                   namedReferenceImpedance(total, trSfd("the total structure"))});
}

void sfdRequireCommonReference(const SmartFixtureDeembeddingSettings& settings,
                               const PortNetwork& total) {
  std::vector<NamedReferenceImpedance> references{
      namedReferenceImpedance(total, trSfd("the total structure"))};
  for (int i = 0; i < settings.fixtures_.size(); ++i) {
    const SmartFixture& fixture = settings.fixtures_[i];
    if (!fixture.getBlock())
      continue;
    const QString name = fixture.name_.isEmpty() ? fixture.getBlock()->getName() : fixture.name_;
    references.push_back(
        {name.isEmpty() ? trSfd("fixture %1").arg(i) : QStringLiteral("\"%1\"").arg(name),
         fixture.getBlock()->getMatrix().getRefImpedanceOhms()});
  }
  requireCommonReferenceImpedance(references);
}

}  // namespace Core
