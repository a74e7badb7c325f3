#pragma once
// Reader steps that every versioned binary record shares. Both log behind the method prefix of
// `function` ("Core::CausalityInfo::unserialize" gives "Core::CausalityInfo::unserialize(): ").

#include <QtGlobal>

class SafeDataStream;

// False (and the warning "Datastream status is not OK.") when the stream is already bad.
bool checkStreamStatusForRead(SafeDataStream& stream, const char* function);

// Reads the int32 version. False when the read failed or the version lies outside
// [lowest, highest]: then the mismatch is logged and the stream is marked ReadCorruptData.
// `version` (optional) receives the value read.
bool readStreamVersion(SafeDataStream& stream, const char* function, qint32 lowest, qint32 highest,
                       qint32* version = nullptr);
