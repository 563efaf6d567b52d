/*
 * Turns single values into the fields of an index line and back. An append puts a tab ahead of its
 * value, so a line grows field by field after its first word; splitFields cuts the line at those
 * tabs, and the parse functions take the pieces and return false for a bad one. Texts escape tab
 * and line feed, which the cutting relies on. Dimensions and image kinds travel as one named field
 * each, whose parsers refuse values outside the known bits. The functions share no state.
 */
#include "series/index_fields.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "dicom/image_kinds.h"
#include "platform/hex_digits.h"

namespace pelorin::index_fields {

namespace {

// Tab and line feed lie below 0x20, so a text cannot split its field or its line, and % is escaped
// so that a bare one starts an escape. Bytes from 0x80 up pass unchanged. Both append and parse
// ask this, so a byte added here makes texts already written with it bare unreadable.
bool isEscaped(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '%';
}

// Takes lower-case digits too, though append writes upper-case ones; -1 stands for no hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

template <typename T>
void appendNumber(std::string& line, T value) {
    // The shortest exact form of a double takes at most 24 characters and a 64-bit whole number
    // 20, so the text fits.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    line += '\t';
    line.append(text, written.ptr);
}

template <typename T>
bool parseNumber(std::string_view field, T& value) {
    const auto read = std::from_chars(field.data(), field.data() + field.size(), value);
    // The whole field must be used up: "12x" stops at the x and is refused, though value is 12 by
    // then. from_chars takes no leading space or plus sign.
    return !field.empty() && read.ec == std::errc() && read.ptr == field.data() + field.size();
}

template <typename Narrow, typename Wide>
bool parseNarrow(std::string_view field, Narrow& value) {
    // Read wide first, so that a number too large is seen before the cast: "300" for a
    // std::uint8_t reads as 300, is above 255 and leaves value as it was.
    Wide wide{};
    if (!parseNumber(field, wide) || wide < std::numeric_limits<Narrow>::min() ||
        wide > std::numeric_limits<Narrow>::max()) {
        return false;
    }
    value = static_cast<Narrow>(wide);
    return true;
}

}  // namespace

// The text "a b%" becomes a%20b%25 after the tab.
void append(std::string& line, std::string_view text) {
    line += '\t';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isEscaped(byte)) {
            line += '%';
            appendHexByte(line, byte, HexCase::kUpper);
        } else {
            line += c;
        }
    }
}

void append(std::string& line, double value) {
    appendNumber(line, value);
}
void append(std::string& line, std::int64_t value) {
    appendNumber(line, value);
}
void append(std::string& line, std::uint64_t value) {
    appendNumber(line, value);
}

// An empty field is a valid empty text. On false, text may hold the part decoded so far.
bool parse(std::string_view field, std::string& text) {
    text.clear();
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto byte = static_cast<unsigned char>(field[i]);
        if (byte != '%') {
            if (isEscaped(byte)) {
                return false;  // a byte that the writer escapes never stands bare
            }
            text += field[i];
            continue;
        }
        // Two digits must follow the %: in "%4", i + 2 is 2, the size of the field, which is
        // refused.
        if (i + 2 >= field.size()) {
            return false;
        }
        const int high = hexValue(field[i + 1]);
        const int low = hexValue(field[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        text += static_cast<char>(high * 16 + low);
        // Steps over the two digits; the loop's own step passes the %.
        i += 2;
    }
    return true;
}

bool parse(std::string_view field, double& value) {
    return parseNumber(field, value);
}
bool parse(std::string_view field, std::int64_t& value) {
    return parseNumber(field, value);
}
bool parse(std::string_view field, std::uint64_t& value) {
    return parseNumber(field, value);
}
bool parse(std::string_view field, std::int32_t& value) {
    return parseNarrow<std::int32_t, std::int64_t>(field, value);
}
bool parse(std::string_view field, std::uint32_t& value) {
    return parseNarrow<std::uint32_t, std::uint64_t>(field, value);
}
bool parse(std::string_view field, std::uint16_t& value) {
    return parseNarrow<std::uint16_t, std::uint64_t>(field, value);
}
bool parse(std::string_view field, std::uint8_t& value) {
    return parseNarrow<std::uint8_t, std::uint64_t>(field, value);
}
bool parse(std::string_view field, UnlistedFrames& value) {
    std::uint8_t code = 0;
    // A kind with a value above kMosaicCompressed is refused until this bound moves with it.
    if (!parse(field, code) ||
        code > static_cast<std::uint8_t>(UnlistedFrames::kMosaicCompressed)) {
        return false;
    }
    value = static_cast<UnlistedFrames>(code);
    return true;
}
bool parse(std::string_view field, RecordedCount& value) {
    std::uint64_t count = 0;
    if (!parse(field, count)) {
        return false;
    }
    value = RecordedCount(count);
    return true;
}

// The name goes in unescaped, so it must hold no tab, line feed or "=".
void appendNamed(std::string& line, std::string_view name, std::string_view text) {
    std::string escaped;
    append(escaped, text);  // a tab, then the text
    line += '\t';
    line += name;
    line += '=';
    line.append(escaped, 1);
}

// Texts keep a bare "=", since append does not escape it, so ask this only at a place where a
// number or a named field can stand.
bool isNamed(std::string_view field) {
    return field.find('=') != std::string_view::npos;
}

// The length test keeps field[name.size()] in range, and the "=" there stops a longer name with
// the same beginning from matching.
bool parseNamed(std::string_view field, std::string_view name, std::string& text) {
    return field.size() > name.size() && field.starts_with(name) && field[name.size()] == '=' &&
           parse(field.substr(name.size() + 1), text);
}

bool parse(std::string_view field, bool& value) {
    if (field != "0" && field != "1") {
        return false;
    }
    value = field == "1";
    return true;
}

void appendDimensions(std::string& line, const SliceDimensions& d) {
    std::string value;
    append(value, std::uint64_t{d.present});
    append(value, std::int64_t{d.temporalPositionIdentifier});
    append(value, std::int64_t{d.acquisitionNumber});
    append(value, std::int64_t{d.echoNumber});
    // Written as float, not through append's double: 0.1f gives 0.1 here, where the double of it
    // would give 0.10000000149011612.
    for (const float number : {d.bValue, d.triggerTime, d.temporalResolution}) {
        appendNumber(value, number);
    }
    for (const std::int16_t part : d.gradientOrientation) {
        append(value, std::int64_t{part});
    }
    // The values were appended each after a tab; between commas in the one field.
    std::replace(value.begin(), value.end(), '\t', ',');
    line += '\t';
    line += kDimensionsName;
    // The first tab has become a comma too; starting at position 1 drops it, which leaves ten
    // values and nine commas.
    line.append(value, 1);
}

bool parseDimensions(std::string_view field, SliceDimensions& d) {
    if (!field.starts_with(kDimensionsName)) {
        return false;
    }
    field.remove_prefix(kDimensionsName.size());
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = field.find(',');
        parts.push_back(field.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        field.remove_prefix(comma + 1);
    }
    // Filled aside and copied to d at the end, so that a refused field leaves d unchanged.
    SliceDimensions read;
    std::int64_t echo = 0;
    std::array<std::int64_t, 3> orientation{};
    // The count is tested first, because the indexing here and in the loop below relies on ten
    // parts.
    bool isFine = parts.size() == 10 && parse(parts[0], read.present) &&
                  read.present <= SliceDimensions::kAll &&
                  parse(parts[1], read.temporalPositionIdentifier) &&
                  parse(parts[2], read.acquisitionNumber) && parse(parts[3], echo) &&
                  parseNumber(parts[4], read.bValue) && parseNumber(parts[5], read.triggerTime) &&
                  parseNumber(parts[6], read.temporalResolution);
    for (std::size_t k = 0; isFine && k < orientation.size(); ++k) {
        isFine = parse(parts[7 + k], orientation[k]) &&
                 std::abs(orientation[k]) <= SliceDimensions::kOrientationParts;
    }
    // The echo number was read as 64 bits, so its range is tested before the cast: 40000 is above
    // 32767 and refused.
    if (!isFine || echo < std::numeric_limits<std::int16_t>::min() ||
        echo > std::numeric_limits<std::int16_t>::max()) {
        return false;
    }
    read.echoNumber = static_cast<std::int16_t>(echo);
    for (std::size_t k = 0; k < orientation.size(); ++k) {
        read.gradientOrientation[k] = static_cast<std::int16_t>(orientation[k]);
    }
    d = read;
    return true;
}

void appendImageKinds(std::string& line, std::uint8_t kinds) {
    line += '\t';
    line += kImageKindsName;
    // Zero would be written as "kinds=0", which parseImageKinds refuses, so call this only for
    // kinds other than 0.
    line += std::to_string(kinds);
}

bool parseImageKinds(std::string_view field, std::uint8_t& kinds) {
    std::uint8_t read = 0;
    if (!field.starts_with(kImageKindsName) || !parse(field.substr(kImageKindsName.size()), read) ||
        read == 0 || (read & ~image_kind::kAll) != 0) {
        return false;
    }
    kinds = read;
    return true;
}

// An empty line gives one empty part, so the result has a front(), and two tabs in a row give an
// empty part between them. The parts point into the characters of line and last only as long as
// those do.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t tab = line.find('\t');
        parts.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) {
            return parts;
        }
        line.remove_prefix(tab + 1);
    }
}

}  // namespace pelorin::index_fields
