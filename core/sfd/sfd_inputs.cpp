#include "core/sfd/sfd_inputs.h"

#include "core/port_network/reference_impedance_check.h"
#include "core/port_network/scattering_reference.h"
#include "core/sfd/sfd_algo_p.h"

#include <QMap>
#include <QPair>
#include <QSet>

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
  // A fixture extracted from a 2x-thru is named by the file the user gave, once for the
  // halves it gave ("*extracted left fixture 1" is the wizard's own name for a half).
  const auto sourceOf = [](const SmartFixture& fixture) {
    return fixture.extracted_ && fixture.getSource2xBlock() ? fixture.getSource2xBlock()->getName()
                                                            : QString();
  };
  // Two files of one name (from two folders) at other references are told apart by it.
  const auto keyOf = [&sourceOf](const SmartFixture& fixture) {
    return qMakePair(sourceOf(fixture), fixture.getBlock()->getMatrix().getRefImpedanceOhms());
  };
  QMap<QPair<QString, double>, int> halves;
  for (const SmartFixture& fixture : settings.fixtures_)
    if (fixture.getBlock() && !sourceOf(fixture).isEmpty())
      ++halves[keyOf(fixture)];
  QSet<QPair<QString, double>> named;
  for (int i = 0; i < settings.fixtures_.size(); ++i) {
    const SmartFixture& fixture = settings.fixtures_[i];
    if (!fixture.getBlock())
      continue;
    const double ohms = fixture.getBlock()->getMatrix().getRefImpedanceOhms();
    const QString source = sourceOf(fixture);
    QString name;
    if (!source.isEmpty()) {
      // The halves of one 2x-thru share its reference: named once.
      const QPair<QString, double> key = keyOf(fixture);
      if (named.contains(key))
        continue;
      named.insert(key);
      name = (halves.value(key) > 1 ? trSfd("the fixtures extracted from \"%1\"")
                                    : trSfd("the fixture extracted from \"%1\""))
                 .arg(source);
    } else {
      const QString own = fixture.name_.isEmpty() ? fixture.getBlock()->getName() : fixture.name_;
      name = own.isEmpty() ? trSfd("fixture %1").arg(i) : QStringLiteral("\"%1\"").arg(own);
    }
    references.push_back({name, ohms});
  }
  requireCommonReferenceImpedance(references);
}

}  // namespace Core
