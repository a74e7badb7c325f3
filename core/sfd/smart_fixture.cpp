/*
 * Supplies a fixture's display names, mixed-mode copies and binary form. Conversions work on
 * clones, so the stored networks, which other SmartFixture copies may share, stay as they are.
 * encode(), unserialize() and encodedSize() describe one field layout and have to change together.
 */
#include "core/sfd/smart_fixture.h"

#include "core/sfd/sfd_stream_p.h"
#include "libraries/support/log.h"
#include "libraries/support/safe_data_stream.h"
#include "platform/error_report.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

namespace Core {

QString getSmartFixtureTypeName(qint32 type) {
  switch (type) {
    case SmartFixture2xThru:
      return QCoreApplication::translate("SmartFixture", "2x Thru");
    case SmartFixture1xShort:
      return QCoreApplication::translate("SmartFixture", "1x Short");
    case SmartFixture1xOpen:
      return QCoreApplication::translate("SmartFixture", "1x Open");
    case SmartFixture1xShortOpen:
      return QCoreApplication::translate("SmartFixture", "1x Short_Open");
    case SmartFixturePaired1xShort:
      return QCoreApplication::translate("SmartFixture", "Paired 1x Short");
    case SmartFixturePaired1xOpen:
      return QCoreApplication::translate("SmartFixture", "Paired 1x Open");
    default:
      return QString();
  }
}

QList<qint32> getAllSmartFixtureTypes() {
  return {SmartFixture2xThru,      SmartFixture1xShort,       SmartFixture1xOpen,
          SmartFixture1xShortOpen, SmartFixturePaired1xShort, SmartFixturePaired1xOpen};
}

PortNetworkPtr makeDifferentialBlock(const PortNetworkPtr& network) {
  // The null test comes first because the port count is read through the pointer.
  if (network.isNull() || network->getNumPorts() < 4)
    return PortNetworkPtr();
  PortNetworkPtr clone = network->clone();
  clone->convertMatrixToDifferentialWithDefaultMapping(true);
  static const QRegularExpression kTouchstoneSuffix(QStringLiteral("\\.s[0-9]+p$"),
                                                    QRegularExpression::CaseInsensitiveOption);
  const QString name = clone->getName();
  // The name is cut only when it ends in a Touchstone suffix, so other dots survive:
  // "lab/fix.v2.s4p" becomes "fix.v2_diff", while "lab/fix.v2" has no such suffix and becomes
  // "lab/fix.v2_diff".
  const QString base =
      kTouchstoneSuffix.match(name).hasMatch() ? QFileInfo(name).completeBaseName() : name;
  clone->setName(base + QStringLiteral("_diff"));
  return clone;
}

SmartFixture::~SmartFixture() = default;

void SmartFixture::setBlock(const PortNetworkPtr& block) {
  block_ = block;
  // Drops this fixture's reference only; a copy made earlier keeps its own time block.
  time_block_.reset();
}

PortNetworkPtr SmartFixture::getPlotBlock(bool t_parameters, bool single_ended) const {
  // Bound by reference, so the single-ended case returns the stored network itself, not a clone;
  // changing it would change the fixture.
  const PortNetworkPtr& chosen = t_parameters ? time_block_ : block_;
  if (single_ended)
    return chosen;
  // A view, not a calculation: a fixture without a mixed-mode form (a balanced pair stored as T
  // or ABCD, an H or G file) is not drawn rather than ending the wizard's redraw.
  try {
    return makeDifferentialBlock(chosen);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return PortNetworkPtr();
  }
}

PortNetworkPtr SmartFixture::getDifferentialSource2xBlock() const {
  if (source_2x_block_.isNull())
    return PortNetworkPtr();
  // Converted here rather than through makeDifferentialBlock(), which would return null for a
  // 2-port and rename the clone.
  PortNetworkPtr clone = source_2x_block_->clone();
  clone->convertMatrixToDifferentialWithDefaultMapping(true);
  return clone;
}

// The order of the writes is the format: unserialize() reads the same fields in the same order,
// with the version first so that it can be checked before anything else is taken.
SafeDataStream& SmartFixture::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << fixture_type_;
  stream << name_;
  *stream.stream_ << tdr_method_;
  writeEncodablePortNetwork(stream, block_);
  writeEncodablePortNetwork(stream, time_block_);
  writeEncodablePortNetwork(stream, source_2x_block_);
  *stream.stream_ << extracted_;
  return stream;
}

SafeDataStream& SmartFixture::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::SmartFixture::unserialize";
  // A stream that is already bad, or a refused version below, returns before any field has been
  // touched.
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // The type waits in a local until the end, whereas the other fields are read straight into the
  // members. After a failure the record can therefore hold some new values beside its old type, so
  // stream.ok() decides whether it is usable.
  qint32 type = fixture_type_;
  stream >> type >> name_ >> tdr_method_;
  readEncodablePortNetwork(stream, block_);
  readEncodablePortNetwork(stream, time_block_);
  readEncodablePortNetwork(stream, source_2x_block_);
  stream >> extracted_;
  if (stream.ok())
    fixture_type_ = type;
  return stream;
}

qint64 SmartFixture::encodedSize() const {
  // Of the 18 fixed bytes, the version and the type take 4 each and the two flags 1 each; the
  // other 8 go with the name, whose text is counted in UTF-8 bytes rather than characters. A new
  // field in encode() has to be added here too.
  return 18 + name_.toUtf8().size() + encodedSizeOfEncodablePointer(block_) +
         encodedSizeOfEncodablePointer(time_block_) +
         encodedSizeOfEncodablePointer(source_2x_block_);
}

}  // namespace Core
