// The binary form of a port network and its encodable pointer form.

#include "core/port_network/port_network.h"

#include "core/records/parameter_matrix_stream.h"
#include "libraries/support/byte_string.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"

#include <memory>

namespace Core {

namespace {

const char kSourceFile[] = "core/port_network";

}  // namespace

// The order of the fields is the format: unserialize reads them back in this sequence without any
// tags. A field added, dropped or moved here needs the same change there and in encodedSize.
// Writing through raw and through stream goes to the same underlying stream, so the two may
// alternate but not be regrouped.
SafeDataStream& PortNetwork::encode(SafeDataStream& stream) const {
  QDataStream& raw = *stream.stream_;
  raw << kVersion;
  writeParameterMatrix(stream, matrix_);
  raw << port_count_;
  stream << name_ << matrix_file_;
  raw << matrix_file_type_ << modified_ << passivity_state_ << causality_state_;
  stream << passivity_info_ << causality_infos_;
  raw << check_results_changed_;
  fitting_parameters_.encode(stream);
  raw << fitting_parameters_changed_ << port_order_;
  return stream;
}

// Adds up a constant and the parts whose length varies, without writing anything. Strings count by
// their UTF-8 bytes, not their characters: "é" adds 2.
qint64 PortNetwork::encodedSize() const {
  qint64 size = 72 + name_.toUtf8().size() + matrix_file_.toUtf8().size();
  // The cast on the first size makes the whole sum and its product 64-bit, whatever integer type
  // the containers return.
  size += 8 * (qint64(passivity_info_.sigma_max_.size()) +
               passivity_info_.violation_starts_.size() + passivity_info_.violation_ends_.size());
  size += serializedSizeOfParameterMatrix(matrix_);
  size += encodedSizeOfCausalityInfoList(causality_infos_);
  size += fitting_parameters_.encodedSize();
  return size;
}

// Replaces this network only after a complete read. On any failure it keeps its former content,
// and the caller learns of it from the stream status alone.
SafeDataStream& PortNetwork::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::PortNetwork::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // Read into a fresh network and take it over only when the whole record
  // arrived: a half-read network would pair a new matrix with old results.
  PortNetwork read;
  readParameterMatrix(stream, read.matrix_);
  stream >> read.port_count_ >> read.name_ >> read.matrix_file_ >> read.matrix_file_type_ >>
      read.modified_ >> read.passivity_state_ >> read.causality_state_ >> read.passivity_info_ >>
      read.causality_infos_ >> read.check_results_changed_;
  // The fitting parameters read their own record, which splits the chain of reads in two; they
  // must stay between the changed flag of the check results and their own.
  read.fitting_parameters_.unserialize(stream);
  stream >> read.fitting_parameters_changed_ >> read.port_order_;
  // A negative port count cannot come from any network; every index built
  // from it would point before the causality list.
  if (stream.status() == QDataStream::Ok && read.port_count_ < 0)
    stream.setStatus(QDataStream::ReadCorruptData);
  if (stream.status() == QDataStream::Ok)
    *this = std::move(read);
  return stream;
}

// A null pointer takes 1 byte, the presence flag that writeEncodablePortNetwork then writes alone.
qint64 encodedSizeOfEncodablePointer(const PortNetworkPtr& network) {
  if (network.isNull())
    return 1;
  return 9 + network->getEncodableTypeName().toUtf8().size() + network->encodedSize();
}

SafeDataStream& writeEncodablePortNetwork(SafeDataStream& stream, const PortNetworkPtr& network) {
  *stream.stream_ << !network.isNull();
  if (network.isNull())
    return stream;
  // The type name has to precede the payload, because the reader picks the factory by it before it
  // can read the rest.
  stream << network->getEncodableTypeName();
  network->encode(stream);
  return stream;
}

// When the flag says that no object follows, network keeps what it held. A caller that wants null
// in that case passes in a null pointer, as readVersionedPortNetwork does.
SafeDataStream& readEncodablePortNetwork(SafeDataStream& stream, PortNetworkPtr& network) {
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return stream;
  bool present = false;
  stream >> present;
  if (stream.status() != QDataStream::Ok || !present)
    return stream;
  QString type_name;
  stream >> type_name;
  if (stream.status() != QDataStream::Ok)
    return stream;
  const EncodableFactory factory = findEncodableFactory(type_name);
  // An unknown type name gives no factory and so a null object, which the cast below passes on as
  // null.
  std::unique_ptr<DataStreamEncodable> object(factory != nullptr ? factory() : nullptr);
  PortNetwork* obj = dynamic_cast<PortNetwork*>(object.get());
  // Ownership moves to network only if the cast succeeded; an object of another type stays with
  // the unique_ptr and is deleted on return.
  if (obj != nullptr)
    object.release();
  network.reset(obj);
  if (!::softAssert("obj", obj != nullptr, "operator >>", kSourceFile, __LINE__)) {
    // The payload of an unknown type cannot be skipped; nothing after it can
    // be read from the right offset.
    stream.setStatus(QDataStream::ReadCorruptData);
    return stream;
  }
  // The network already owns the object here, so a failed read leaves it holding a newly made
  // network and the stream status carries the failure.
  obj->unserialize(stream);
  return stream;
}

SafeDataStream& writeVersionedPortNetwork(SafeDataStream& stream, qint32 version,
                                          const PortNetworkPtr& network) {
  *stream.stream_ << version;
  return writeEncodablePortNetwork(stream, network);
}

SafeDataStream& readVersionedPortNetwork(SafeDataStream& stream, const char* function,
                                         qint32 version, PortNetworkPtr& network) {
  if (!checkStreamStatusForRead(stream, function))
    return stream;
  if (!readStreamVersion(stream, function, version, version))
    return stream;
  // Reading into a local pointer keeps the caller's network unchanged on failure, while a record
  // of a null pointer does set it to null.
  PortNetworkPtr read;
  readEncodablePortNetwork(stream, read);
  if (stream.ok())
    network = read;
  return stream;
}

qint64 encodedSizeOfVersionedPortNetwork(const PortNetworkPtr& network) {
  // The 4 bytes are the qint32 version written ahead of the pointer form.
  return 4 + encodedSizeOfEncodablePointer(network);
}

}  // namespace Core
