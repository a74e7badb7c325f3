#pragma once
// Touchstone 1.x and 2.0 reader. The reader is tolerant: defects are reported
// as warnings through errorReportHook and skipped; only an empty text, an
// unknown version, a refused layout, a file cut short (network data that end
// inside a point, a number of a point that does not read whole, a 2.0 file
// with fewer points than it gives) and lack of memory fail the read.

#include "libraries/sparameters/touchstone_data.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <string_view>

// Largest port count the reader accepts.
constexpr int32_t kTouchstoneMaxPorts = 1024;

// Reads the whole file text into `data` (freshly constructed). `port_count`
// is the count from the file name (0 when unknown).
TouchstoneResult readTouchstone(TouchstoneData& data, std::string_view text, int port_count);
inline TouchstoneResult readTouchstone(TouchstoneData& data, const QByteArray& text,
                                       int port_count) {
  return readTouchstone(data, std::string_view(text.constData(), size_t(text.size())), port_count);
}

// Port count of a file name ending ".sNp" (N in C integer syntax), else 0.
int parseTouchstonePortCountFromSuffix(std::string_view file_name);

// Reads an option line ("# GHz S MA R 50") into the unit, type, format and
// reference of `data`.
void parseTouchstoneOptionLine(TouchstoneData& data, std::string_view line);

// Recognises a port definition comment ("! S21 = SDD21"). Returns false for an
// ordinary comment; true with `malformed` clear when `mapping` was filled;
// true with `malformed` set when the line has the form but bad index pairs.
bool parsePortDefinitionComment(std::string_view line, PortDefinitionMapping& mapping,
                                bool& malformed);

// Splits "21", "1012" or "10_12" into two 0-based port indices.
bool parsePortIndexPair(std::string_view text, uint64_t& first, uint64_t& second);

std::string toLowerCopy(std::string_view text);
