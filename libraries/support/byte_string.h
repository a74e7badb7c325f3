#pragma once
// The byte-string form of 8-bit text fields inside binary records: an int64
// byte count followed by one int8 per byte.

#include <QByteArray>

#include <string>

class SafeDataStream;

SafeDataStream& writeByteString(SafeDataStream& stream, const QByteArray& bytes);
SafeDataStream& writeByteString(SafeDataStream& stream, const std::string& bytes);

// Refuses a bad stream (warning, target unchanged). Otherwise clears the
// target, reads the count and refuses, with ReadCorruptData, a count that
// reaches 2^31 or exceeds the bytes left in the stream. The bytes become the
// target only when every one of them was read.
SafeDataStream& readByteString(SafeDataStream& stream, QByteArray& bytes);
SafeDataStream& readByteString(SafeDataStream& stream, std::string& bytes);

SafeDataStream& operator<<(SafeDataStream& stream, const std::string& bytes);
SafeDataStream& operator>>(SafeDataStream& stream, std::string& bytes);
