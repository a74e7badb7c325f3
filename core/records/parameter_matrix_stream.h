#pragma once
// The binary form of PelzoParameterMatrix, embedded by every record that
// holds a matrix (port networks, fixture and PDN results), and of its
// port-definition mappings.
//
// Record: int32 version 1; first components; second components; frequency
// points (in the matrix's own unit); int32 frequency unit; int32 ports;
// double reference value; int32 reference unit; int32 parameter type; int32
// data format; int32 port-definition type; mapping list; comment (byte
// string); time points; double time step; reference response. Vectors are a
// count and the doubles. A mapping is 52 bytes: int32 1, then int32 1 and the
// two int64 single-ended indices, then int32 1, the two int32 mode codes and
// the two int64 mixed-mode indices.

#include "libraries/sparameters/parameter_matrix.h"

#include <QMetaType>
#include <QtGlobal>

class QDataStream;
class SafeDataStream;

SafeDataStream& writeParameterMatrix(SafeDataStream& stream, const PelzoParameterMatrix& matrix);
// 100 + 8 * (values of the five vectors) + 52 * mappings + comment bytes.
qint64 serializedSizeOfParameterMatrix(const PelzoParameterMatrix& matrix);
// Fills the matrix only when the whole record was read, its codes are in
// range and its component vectors hold ports * ports values per point; a bad
// stream, another version or a refused record leaves it unchanged.
SafeDataStream& readParameterMatrix(SafeDataStream& stream, PelzoParameterMatrix& matrix);

SafeDataStream& operator<<(SafeDataStream& stream, const PelzoParameterMatrix& matrix);
SafeDataStream& operator>>(SafeDataStream& stream, PelzoParameterMatrix& matrix);

SafeDataStream& writePortDefinitionMappingList(
    SafeDataStream& stream, const PelzoParameterMatrix::PortDefinitionMappings& mappings);
SafeDataStream& readPortDefinitionMappingList(
    SafeDataStream& stream, PelzoParameterMatrix::PortDefinitionMappings& mappings);
SafeDataStream& readPortDefinitionMapping(SafeDataStream& stream, PortDefinitionMapping& mapping);
SafeDataStream& readPortDefinitionMappingFirst(SafeDataStream& stream,
                                               PortDefinitionMapping& mapping);
SafeDataStream& readPortDefinitionMappingSecond(SafeDataStream& stream,
                                                PortDefinitionMapping& mapping);

// The stream operators of the registered mapping-list meta type.
QDataStream& operator<<(QDataStream& stream,
                        const PelzoParameterMatrix::PortDefinitionMappings& mappings);
QDataStream& operator>>(QDataStream& stream,
                        PelzoParameterMatrix::PortDefinitionMappings& mappings);

Q_DECLARE_METATYPE(PelzoParameterMatrix::PortDefinitionMappings)
