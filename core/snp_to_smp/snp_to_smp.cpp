/*
 * Names the labels, modes and methods for combining S4P networks into an S16P, decides whether a
 * set of labels is complete, and streams the settings and the result. One table per enum feeds
 * both its list of values and its stored names, so an enumerator missing from the table is missing
 * from the list too. Settings are written as version, mode, method, variant index and input map,
 * and read back in that order. The result is one network behind a version and leaves its streaming
 * to shared helpers.
 */
#include "core/snp_to_smp/snp_to_smp.h"

#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Must equal the context literal in the QT_TRANSLATE_NOOP entries: a translation is looked up by
// context and text, and a mismatch would show the untranslated name.
const char kContext[] = "SnpToSmp";

// The enumerator names; the file names use them as they stand.
const QHash<int, const char*>& portLabelNames() {
  static const QHash<int, const char*> names = {
      {SnpToSmp::IL_RX0, QT_TRANSLATE_NOOP("SnpToSmp", "IL_RX0")},
      {SnpToSmp::IL_RX1, QT_TRANSLATE_NOOP("SnpToSmp", "IL_RX1")},
      {SnpToSmp::IL_TX0, QT_TRANSLATE_NOOP("SnpToSmp", "IL_TX0")},
      {SnpToSmp::IL_TX1, QT_TRANSLATE_NOOP("SnpToSmp", "IL_TX1")},
      {SnpToSmp::NEXT_TX0_RX0, QT_TRANSLATE_NOOP("SnpToSmp", "NEXT_TX0_RX0")},
      {SnpToSmp::NEXT_TX0_RX1, QT_TRANSLATE_NOOP("SnpToSmp", "NEXT_TX0_RX1")},
      {SnpToSmp::NEXT_TX1_RX0, QT_TRANSLATE_NOOP("SnpToSmp", "NEXT_TX1_RX0")},
      {SnpToSmp::NEXT_TX1_RX1, QT_TRANSLATE_NOOP("SnpToSmp", "NEXT_TX1_RX1")},
      {SnpToSmp::NEXT_TX0_TX1, QT_TRANSLATE_NOOP("SnpToSmp", "NEXT_TX0_TX1")},
      {SnpToSmp::NEXT_RX0_RX1, QT_TRANSLATE_NOOP("SnpToSmp", "NEXT_RX0_RX1")},
      {SnpToSmp::FEXT_TX0_RX1, QT_TRANSLATE_NOOP("SnpToSmp", "FEXT_TX0_RX1")},
      {SnpToSmp::FEXT_TX1_RX0, QT_TRANSLATE_NOOP("SnpToSmp", "FEXT_TX1_RX0")},
      {SnpToSmp::FEXT_RX0_TX1, QT_TRANSLATE_NOOP("SnpToSmp", "FEXT_RX0_TX1")},
      {SnpToSmp::FEXT_RX1_TX0, QT_TRANSLATE_NOOP("SnpToSmp", "FEXT_RX1_TX0")},
      {SnpToSmp::FEXT_TX0_TX1, QT_TRANSLATE_NOOP("SnpToSmp", "FEXT_TX0_TX1")},
      {SnpToSmp::FEXT_RX0_RX1, QT_TRANSLATE_NOOP("SnpToSmp", "FEXT_RX0_RX1")},
  };
  return names;
}

const QHash<int, const char*>& modeStoredNames() {
  static const QHash<int, const char*> names = {
      {SnpToSmp::Input12x4_Output16, "Input12x4_Output16"}};
  return names;
}

const QHash<int, const char*>& methodStoredNames() {
  static const QHash<int, const char*> names = {{SnpToSmp::Symmetric, "Symmetric"},
                                                {SnpToSmp::Asymmetric, "Asymmetric"}};
  return names;
}

// The cache belongs to E, not to the table: the first call for an enum type fills it, and later
// calls ignore their argument. Each E must therefore be used with one table only.
template <class E>
std::vector<E> sortedKeys(const QHash<int, const char*>& table) {
  static const std::vector<E> keys = [&table] {
    std::vector<E> values;
    for (auto it = table.cbegin(); it != table.cend(); ++it) values.push_back(E(it.key()));
    // QHash has no defined order, so the sort is what gives callers a fixed order by enum value.
    std::sort(values.begin(), values.end());
    return values;
  }();
  return keys;
}

}  // namespace

std::vector<SnpToSmp::PortLabel> snpToSmpAllPortLabels() {
  return sortedKeys<SnpToSmp::PortLabel>(portLabelNames());
}

std::vector<SnpToSmp::Mode> snpToSmpAllModes() {
  return sortedKeys<SnpToSmp::Mode>(modeStoredNames());
}

std::vector<SnpToSmp::Method> snpToSmpAllMethods() {
  return sortedKeys<SnpToSmp::Method>(methodStoredNames());
}

QString snpToSmpPortLabelName(int label) {
  const char* name = portLabelNames().value(label, nullptr);
  return name ? QCoreApplication::translate(kContext, name) : QString();
}

// IL_RX0 gives "IL_RX0.s4p". The name is not translated, so it stays the same in each interface
// language. A number without a table entry gives ".s4p", not an empty string.
QString snpToSmpPortLabelFileName(int label) {
  return QStringLiteral("%1.s4p").arg(QString::fromLatin1(portLabelNames().value(label, "")));
}

QString snpToSmpModeStoredName(int mode) {
  return QString::fromLatin1(modeStoredNames().value(mode, ""));
}

QString snpToSmpMethodStoredName(int method) {
  return QString::fromLatin1(methodStoredNames().value(method, ""));
}

QString snpToSmpModeName(int mode) {
  return mode == SnpToSmp::Input12x4_Output16
             ? QCoreApplication::translate(kContext, "12x S4P to S16P")
             : QString();
}

QString snpToSmpMethodName(int method) {
  const char* name = methodStoredNames().value(method, nullptr);
  return name ? QCoreApplication::translate(kContext, name) : QString();
}

// The table has 16 labels. The four that link TX0 with TX1 or RX0 with RX1 count only for
// Asymmetric, which leaves 12 for Symmetric.
bool snpToSmpIsPortLabelUsed(SnpToSmp::PortLabel label, SnpToSmp::Method method) {
  switch (label) {
    case SnpToSmp::NEXT_TX0_TX1:
    case SnpToSmp::NEXT_RX0_RX1:
    case SnpToSmp::FEXT_TX0_TX1:
    case SnpToSmp::FEXT_RX0_RX1:
      return method == SnpToSmp::Asymmetric;
    default:
      return true;
  }
}

// Extra labels do not matter: the full set of 16 passes for both methods, while the 12 without the
// TX0-TX1 and RX0-RX1 labels pass for Symmetric only.
bool snpToSmpHasRequiredInputs(SnpToSmp::Mode mode, SnpToSmp::Method method,
                               const std::set<SnpToSmp::PortLabel>& labels) {
  if (mode != SnpToSmp::Input12x4_Output16)
    return false;
  for (SnpToSmp::PortLabel label : snpToSmpAllPortLabels())
    if (snpToSmpIsPortLabelUsed(label, method) && labels.count(label) == 0)
      return false;
  return true;
}

namespace Core {

// The mode has to be right before this call. In another mode the soft assertion fails and inputs_
// stays as it was.
void SnpToSmpSettings::setInput12x4Pns(SnpToSmp::InputMap inputs) {
  if (!PELZO_SOFT_ASSERT(mode_ == SnpToSmp::Mode::Input12x4_Output16))
    return;
  inputs_ = std::move(inputs);
}

PortNetworkPtr SnpToSmpSettings::getInput12x4Pn(SnpToSmp::PortLabel label) const {
  if (!PELZO_SOFT_ASSERT(mode_ == SnpToSmp::Mode::Input12x4_Output16))
    return PortNetworkPtr();
  return std::get<SnpToSmp::InputMap>(inputs_).value(label);
}

SafeDataStream& SnpToSmpSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << qint32(mode_) << qint32(method_) << qint32(inputs_.index());
  const SnpToSmp::InputMap& inputs = std::get<SnpToSmp::InputMap>(inputs_);
  stream.writeCount(inputs.size());
  for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
    *stream.stream_ << qint32(it.key());
    writeEncodablePortNetwork(stream, it.value());
  }
  return stream;
}

SafeDataStream& SnpToSmpSettings::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::SnpToSmpSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  qint32 mode = 0;
  qint32 method = 0;
  qint32 alternative = 0;
  stream >> mode >> method >> alternative;
  // Mode and method are taken over only when all three numbers have arrived, so a cut header
  // leaves the settings alone.
  if (!stream.ok())
    return stream;
  mode_ = SnpToSmp::Mode(mode);
  method_ = SnpToSmp::Method(method);
  if (alternative != 0) {
    stream.setStatus(QDataStream::ReadCorruptData);
    return stream;
  }
  SnpToSmp::InputMap inputs;
  readSnpToSmpInputMap(stream, inputs);
  // Runs after a failed read as well. The local map is then empty, so the old networks do not
  // survive next to the new mode and method.
  inputs_ = std::move(inputs);
  return stream;
}

SafeDataStream& readSnpToSmpInputMap(SafeDataStream& stream, SnpToSmp::InputMap& inputs) {
  if (!stream.checkReadable())
    return stream;
  // A stream that has already failed returns above with the map untouched. From here on a failure
  // leaves it empty.
  inputs.clear();
  quint64 count = 0;
  // An entry holds at least its label and the present flag.
  if (!stream.readCount(count, 4 + 1, 0))
    return stream;
  SnpToSmp::InputMap read;
  for (quint64 i = 0; i < count && stream.ok(); ++i) {
    qint32 label = 0;
    stream >> label;
    PortNetworkPtr network;
    readEncodablePortNetwork(stream, network);
    // A repeated label keeps its first network. The second one has still been read, which is
    // needed for the next label to be found.
    if (stream.ok() && !read.contains(SnpToSmp::PortLabel(label)))
      read.insert(SnpToSmp::PortLabel(label), network);
  }
  if (stream.ok())
    inputs = std::move(read);
  return stream;
}

SafeDataStream& SnpToSmpResult::encode(SafeDataStream& stream) const {
  return writeVersionedPortNetwork(stream, kVersion, output16_);
}

SafeDataStream& SnpToSmpResult::unserialize(SafeDataStream& stream) {
  return readVersionedPortNetwork(stream, "Core::SnpToSmpResult::unserialize", kVersion, output16_);
}

// Has to equal the number of bytes encode() writes, so a change to the streamed form must reach
// both helpers.
qint64 SnpToSmpResult::encodedSize() const {
  return encodedSizeOfVersionedPortNetwork(output16_);
}

}  // namespace Core
