#include "series/index_fields.h"

#include <charconv>
#include <limits>

#include "dicom/image_kinds.h"
#include "platform/hex_digits.h"

namespace pelorin::index_fields {

namespace {

bool isEscaped(unsigned char c) {
    return c <= 0x20 || c == 0x7F || c == '%';
}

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
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    line += '\t';
    line.append(text, written.ptr);
}

template <typename T>
bool parseNumber(std::string_view field, T& value) {
    const auto read = std::from_chars(field.data(), field.data() + field.size(), value);
    return !field.empty() && read.ec == std::errc() && read.ptr == field.data() + field.size();
}

template <typename Narrow, typename Wide>
bool parseNarrow(std::string_view field, Narrow& value) {
    Wide wide{};
    if (!parseNumber(field, wide) || wide < std::numeric_limits<Narrow>::min() ||
        wide > std::numeric_limits<Narrow>::max()) {
        return false;
    }
    value = static_cast<Narrow>(wide);
    return true;
}

}  // namespace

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
        if (i + 2 >= field.size()) {
            return false;
        }
        const int high = hexValue(field[i + 1]);
        const int low = hexValue(field[i + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        text += static_cast<char>(high * 16 + low);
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
    if (!parse(field, code) ||
        code > static_cast<std::uint8_t>(UnlistedFrames::kMosaicCompressed)) {
        return false;
    }
    value = static_cast<UnlistedFrames>(code);
    return true;
}
bool parse(std::string_view field, bool& value) {
    if (field != "0" && field != "1") {
        return false;
    }
    value = field == "1";
    return true;
}

void appendImageKinds(std::string& line, std::uint8_t kinds) {
    line += '\t';
    line += kImageKindsName;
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
