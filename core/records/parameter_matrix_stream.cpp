/*
 * Converts a PelzoParameterMatrix and its port-definition mappings to and from their binary
 * record. Writing sends scalars to the raw stream and vectors through the SafeDataStream around
 * it; both advance the same position, so the order of the statements is the layout. Reading
 * follows that order into locals, checks codes and vector sizes, and then hands the values to the
 * matrix. A field added to the record has to take the same place in writer and reader and be
 * counted in the size function.
 */
#include "core/records/parameter_matrix_stream.h"

#include "core/records/data_stream_encodable.h"
#include "libraries/support/byte_string.h"
#include "libraries/support/safe_data_stream.h"

namespace {

// Shared by the matrix record and the three version words inside a mapping. The readers accept
// just this number, so raising it refuses records written with the old one.
constexpr qint32 kVersion = 1;
// Three version words (12), four 64-bit indices (32) and two mode codes (8). It is also the size
// per entry against which a list count is checked, so it must match what the writer emits.
constexpr qint64 kMappingSize = 52;
const char kReader[] = "operator >>";

bool inRange(qint32 value, qint32 lowest, qint32 highest) {
  return value >= lowest && value <= highest;
}

// Every element accessor indexes the component vectors by column + n * (row +
// n * point) without a bound, so both vectors must hold exactly n * n values
// per point (time points for time parameters, frequency points otherwise).
bool componentsFitPorts(qint32 ports, qint32 parameter_type, size_t frequencies, size_t times,
                        size_t first, size_t second) {
  if (first != second)
    return false;
  const quint64 points = parameter_type == ParameterTime ? times : frequencies;
  // Widened before multiplying: the square of a qint32 can exceed 32 bits but fits in 64. The
  // caller refuses negative counts first, as they would turn into huge values here.
  const quint64 per_point = quint64(ports) * quint64(ports);
  // Without ports or points there is nothing to index, so only empty vectors pass. This also keeps
  // a zero divisor out of the next test.
  if (per_point == 0 || points == 0)
    return first == 0;
  // Dividing avoids the product per_point * points, which could wrap around for a large port
  // count. With 2 ports and 3 points, 12 values give 12 % 4 = 0 and 12 / 4 = 3; with 3 ports, 12 %
  // 9 = 3 and the record is refused.
  return first % per_point == 0 && first / per_point == points;
}

}  // namespace

SafeDataStream& writePortDefinitionMappingList(
    SafeDataStream& stream, const PelzoParameterMatrix::PortDefinitionMappings& mappings) {
  stream.writeCount(static_cast<qint64>(mappings.size()));
  QDataStream& raw = *stream.stream_;
  for (const PortDefinitionMapping& mapping : mappings) {
    // The casts fix the width of the fields, so an entry takes 52 bytes whatever types the struct
    // uses. The version words belong to the entry, its single-ended half and its mixed-mode half,
    // and the reader checks them one by one.
    raw << kVersion << kVersion << static_cast<qint64>(mapping.row)
        << static_cast<qint64>(mapping.col) << kVersion << static_cast<qint32>(mapping.row_type)
        << static_cast<qint32>(mapping.col_type) << static_cast<qint64>(mapping.mode_row)
        << static_cast<qint64>(mapping.mode_col);
  }
  return stream;
}

SafeDataStream& readPortDefinitionMappingFirst(SafeDataStream& stream,
                                               PortDefinitionMapping& mapping) {
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  if (!readStreamVersion(stream, kReader, kVersion, kVersion))
    return stream;
  quint64 row = 0;
  quint64 col = 0;
  stream >> row >> col;
  // Both indices are stored or neither, so a record cut between them leaves the mapping as it was.
  if (stream.status() == QDataStream::Ok) {
    mapping.row = row;
    mapping.col = col;
  }
  return stream;
}

SafeDataStream& readPortDefinitionMappingSecond(SafeDataStream& stream,
                                                PortDefinitionMapping& mapping) {
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  if (!readStreamVersion(stream, kReader, kVersion, kVersion))
    return stream;
  qint32 row_type = 0;
  qint32 col_type = 0;
  quint64 mode_row = 0;
  quint64 mode_col = 0;
  stream >> row_type >> col_type >> mode_row >> mode_col;
  if (stream.status() != QDataStream::Ok)
    return stream;
  // A mode code outside D, C, S cannot be named and would fail every use.
  if (!inRange(row_type, CdsDifferential, CdsSingle) ||
      !inRange(col_type, CdsDifferential, CdsSingle)) {
    // The bytes were readable but hold no valid mode, so the stream itself is marked corrupt;
    // callers look at its status to learn of the failure.
    stream.setStatus(QDataStream::ReadCorruptData);
    return stream;
  }
  mapping.row_type = static_cast<CdsType>(row_type);
  mapping.col_type = static_cast<CdsType>(col_type);
  mapping.mode_row = mode_row;
  mapping.mode_col = mode_col;
  return stream;
}

SafeDataStream& readPortDefinitionMapping(SafeDataStream& stream, PortDefinitionMapping& mapping) {
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  if (!readStreamVersion(stream, kReader, kVersion, kVersion))
    return stream;
  // No check is needed between the halves, since each begins with its own. If the second fails,
  // the indices of the first stay in the mapping; the list reader keeps that from its caller by
  // filling a local vector.
  readPortDefinitionMappingFirst(stream, mapping);
  readPortDefinitionMappingSecond(stream, mapping);
  return stream;
}

SafeDataStream& readPortDefinitionMappingList(
    SafeDataStream& stream, PelzoParameterMatrix::PortDefinitionMappings& mappings) {
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  // Cleared after the stream check: a stream already bad on entry leaves the list alone, while a
  // later failure leaves it empty.
  mappings.clear();
  quint64 count = 0;
  // The count is held against the bytes present, at 52 per entry, before the vector below is sized
  // from it.
  if (!stream.readCount(count, kMappingSize, 0))
    return stream;
  PelzoParameterMatrix::PortDefinitionMappings read(static_cast<size_t>(count));
  for (PortDefinitionMapping& mapping : read) {
    readPortDefinitionMapping(stream, mapping);
    if (stream.status() != QDataStream::Ok)
      return stream;
  }
  mappings = std::move(read);
  return stream;
}

SafeDataStream& writeParameterMatrix(SafeDataStream& stream, const PelzoParameterMatrix& matrix) {
  QDataStream& raw = *stream.stream_;
  raw << kVersion;
  stream << matrix.getFirstValues() << matrix.getSecondValues() << matrix.getFreq();
  raw << static_cast<qint32>(matrix.getFreqUnit()) << static_cast<qint32>(matrix.getNumPorts())
      << matrix.getRefImpedance().value << static_cast<qint32>(matrix.getRefImpedance().unit)
      << static_cast<qint32>(matrix.getParameterType())
      << static_cast<qint32>(matrix.getDataFormat())
      << static_cast<qint32>(matrix.getPortDefinitionType());
  writePortDefinitionMappingList(stream, matrix.getPortDefinitionMappings());
  writeByteString(stream, matrix.getComment());
  stream << matrix.getTimePoints();
  raw << matrix.getTimeStep();
  stream << matrix.getReferenceResponse();
  return stream;
}

qint64 serializedSizeOfParameterMatrix(const PelzoParameterMatrix& matrix) {
  const qint64 values = static_cast<qint64>(
      matrix.getFirstValues().size() + matrix.getSecondValues().size() + matrix.getFreq().size() +
      matrix.getTimePoints().size() + matrix.getReferenceResponse().size());
  // The fixed 100 bytes are the version (4), five vector counts (40), six int32 fields (24),
  // reference value and time step (16), and the counts of mappings and comment (16). Two ports at
  // three points give 100 + 8 * (12 + 12 + 3) = 316.
  return 100 + 8 * values +
         kMappingSize * static_cast<qint64>(matrix.getPortDefinitionMappings().size()) +
         static_cast<qint64>(matrix.getComment().size());
}

SafeDataStream& readParameterMatrix(SafeDataStream& stream, PelzoParameterMatrix& matrix) {
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  if (!readStreamVersion(stream, kReader, kVersion, kVersion))
    return stream;
  std::vector<double> first, second, freq, time, reference_response;
  qint32 freq_unit = 0, ports = 0, ref_unit = 0, parameter_type = 0, data_format = 0,
         port_definition_type = 0;
  double ref_value = 0.0, time_step = 0.0;
  PelzoParameterMatrix::PortDefinitionMappings mappings;
  std::string comment;
  stream >> first >> second >> freq >> freq_unit >> ports >> ref_value >> ref_unit >>
      parameter_type >> data_format >> port_definition_type;
  readPortDefinitionMappingList(stream, mappings);
  readByteString(stream, comment);
  stream >> time >> time_step >> reference_response;
  // One check covers the reads above; a failure in them returns before the matrix is touched.
  if (stream.status() != QDataStream::Ok)
    return stream;
  // Codes outside their tables would make every later use of the matrix fail.
  if (!inRange(freq_unit, 0, 3) || ports < 0 || !inRange(ref_unit, MilliOhm, TeraOhm) ||
      !inRange(parameter_type, ParameterS, ParameterTime) ||
      !inRange(data_format, FormatDbAngle, FormatReIm) ||
      !inRange(port_definition_type, PortDefinitionSingleEnded, PortDefinitionHybrid) ||
      !componentsFitPorts(ports, parameter_type, freq.size(), time.size(), first.size(),
                          second.size())) {
    stream.setStatus(QDataStream::ReadCorruptData);
    return stream;
  }
  // From here on the vectors are moved out of the locals, so checks on their sizes have to stay
  // above.
  matrix.setParameterType(static_cast<ParameterType>(parameter_type));
  matrix.setDataFormat(static_cast<DataFormat>(data_format));
  matrix.setPortDefinitionType(static_cast<PortDefinitionType>(port_definition_type));
  matrix.setFreq(std::move(freq), freq_unit);
  matrix.setDataVectors(std::move(first), std::move(second));
  matrix.setNumPorts(ports);
  matrix.setRefImpedance(ImpedanceValue(ref_value, static_cast<ImpedanceUnit>(ref_unit)));
  matrix.setPortDefinitionMappings(std::move(mappings));
  matrix.setComment(std::move(comment));
  matrix.setTimePoints(std::move(time));
  matrix.setTimeStep(time_step);
  matrix.setReferenceResponse(std::move(reference_response));
  return stream;
}

SafeDataStream& operator<<(SafeDataStream& stream, const PelzoParameterMatrix& matrix) {
  return writeParameterMatrix(stream, matrix);
}

SafeDataStream& operator>>(SafeDataStream& stream, PelzoParameterMatrix& matrix) {
  return readParameterMatrix(stream, matrix);
}

QDataStream& operator<<(QDataStream& stream,
                        const PelzoParameterMatrix::PortDefinitionMappings& mappings) {
  // The wrapper lives for this call and writes to the caller's stream, so the meta-type form has
  // the same bytes as the list inside a matrix record.
  SafeDataStream safe(&stream);
  writePortDefinitionMappingList(safe, mappings);
  return stream;
}

QDataStream& operator>>(QDataStream& stream,
                        PelzoParameterMatrix::PortDefinitionMappings& mappings) {
  SafeDataStream safe(&stream);
  readPortDefinitionMappingList(safe, mappings);
  return stream;
}
