#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "series/kept_fields.h"
#include "series/slice_record.h"

namespace pelorin::index_fields {

// One field of an index line each, as the index file's comment describes them: texts escaped,
// whole numbers in decimal, decimals in their shortest exact form, flags as 0 or 1.
void append(std::string& line, std::string_view text);
void append(std::string& line, double value);
void append(std::string& line, std::int64_t value);
void append(std::string& line, std::uint64_t value);
inline void append(std::string& line, std::int32_t value) {
    append(line, std::int64_t{value});
}
inline void append(std::string& line, std::uint32_t value) {
    append(line, std::uint64_t{value});
}
inline void append(std::string& line, std::uint16_t value) {
    append(line, std::uint64_t{value});
}
inline void append(std::string& line, bool value) {
    line += value ? "\t1" : "\t0";
}
inline void append(std::string& line, std::uint8_t value) {
    append(line, std::uint64_t{value});
}
inline void append(std::string& line, UnlistedFrames value) {
    append(line, static_cast<std::uint8_t>(value));
}
inline void append(std::string& line, RecordedCount value) {
    append(line, std::uint64_t{static_cast<std::uint32_t>(value)});
}
// A named field, NAME=TEXT, the text escaped as any: it follows a line's numbers, so that a line
// without it reads as before.
void appendNamed(std::string& line, std::string_view name, std::string_view text);

// The fields of a line, between its tabs (one, the whole line, where it holds none).
std::vector<std::string_view> splitFields(std::string_view line);

// The reverse of each; false for a field that is not of that form or does not fit the type.
bool parse(std::string_view field, std::string& text);
bool parse(std::string_view field, double& value);
bool parse(std::string_view field, std::int64_t& value);
bool parse(std::string_view field, std::uint64_t& value);
bool parse(std::string_view field, std::int32_t& value);
bool parse(std::string_view field, std::uint32_t& value);
bool parse(std::string_view field, std::uint16_t& value);
bool parse(std::string_view field, bool& value);
bool parse(std::string_view field, std::uint8_t& value);
// A reason the reader gives, within the range of the kinds it knows.
bool parse(std::string_view field, UnlistedFrames& value);
// Any whole number, the largest a record keeps for a larger one.
bool parse(std::string_view field, RecordedCount& value);
// Whether a field is a named one (numbers hold no "="), and the text of one named `name`.
bool isNamed(std::string_view field);
bool parseNamed(std::string_view field, std::string_view name, std::string& text);

// The fields of a record and of a series' facts in the order of their lines, for the writer
// and the reader alike: `each` is called on every value of them (an array's one by one; the
// path, which comes first, is not among them).
template <class Record, class Each>
void recordFields(Record& r, Each&& each) {
    kept_fields::forEach<kept_fields::RecordFields>(
        [&](auto field) { kept_fields::eachValue(r.*decltype(field)::kept, each); });
}

// Whether a record is of one image of a file of several (or of a file whose images were not
// listed): its line then ends with frameFields.
inline bool hasFrameFields(const SliceRecord& r) {
    return r.framePart.get().isFrame() || r.unlistedFrames != UnlistedFrames::kNone;
}

// The fields of a record's image, after its recordFields. Each is taken as the number type it is
// written in; a value that does not fit its field makes the line broken.
template <class Record, class Each>
void frameFields(Record& r, Each&& each) {
    auto& part = [&]() -> auto& {
        if constexpr (std::is_const_v<Record>) {
            return r.framePart.get();
        } else {
            return r.framePart.set();
        }
    }
    ();
    auto& frame = part.frame;
    each(frame.frameNumber);
    each(frame.stackId);
    each(frame.inStackPosition);
    each(frame.temporalPositionIndex);
    for (auto& v : frame.dimensionIndexValues) {
        each(v);
    }
    each(frame.dimensionIndexCount);
    each(frame.present);
    each(part.rowStride);
    each(r.unlistedFrames);
}

// A record's image kinds (image_kind bits) come last, as a named field, "kinds=5", on the lines
// of slices that have any: an index written before they were kept reads as none.
inline constexpr std::string_view kImageKindsName = "kinds=";
void appendImageKinds(std::string& line, std::uint8_t kinds);
// The kinds of a named field; false for another field or a value of no kinds.
bool parseImageKinds(std::string_view field, std::uint8_t& kinds);

// A record's dimensions come after its frame's fields, as a named field on the lines of slices
// that have any: "dims=" and the bits given, the Temporal Position Identifier, Acquisition
// Number, Echo Number, b-value, trigger time, temporal resolution and the gradient orientation's
// three parts, between commas. An index written before they were kept reads as none.
inline constexpr std::string_view kDimensionsName = "dims=";
void appendDimensions(std::string& line, const SliceDimensions& dimensions);
// The dimensions of a named field; false for another field or a value that is not of that form.
bool parseDimensions(std::string_view field, SliceDimensions& dimensions);

template <class Facts, class Each>
void factsFields(Facts& f, Each&& each) {
    kept_fields::forEach<kept_fields::FactsFields>(
        [&](auto field) { kept_fields::eachValue(f.*decltype(field)::kept, each); });
}

}  // namespace pelorin::index_fields
