#pragma once

#include <string>

namespace pelorin {

// Turns an Explicit VR Big Endian data set, in place, into the Explicit VR Little Endian one of
// the same bytes: every tag and length of its elements, items and delimiters, and every value of
// a binary VR (AT, US, SS, OW, UL, SL, FL, OL, OF, FD, OD, SV, UV, OV; Pixel Data in OW as the
// 16-bit words it is), nested sequences included, so that every value lies where it lay. Stops
// after the top-level Pixel Data element, whose value is the last the reader needs. Throws
// ElementFailure, with the offset from the data set's start, where a length runs past the end,
// sequences nest deeper than kMaxSequenceDepth, or a header is cut short.
void bigEndianToLittleEndian(std::string& dataSet);

}  // namespace pelorin
