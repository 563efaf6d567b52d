/*
 * Reads the number at the start of a text and ignores what follows it. Each parser cuts the text
 * at its first zero byte, steps over leading space and takes one optional sign before it looks at
 * digits. Text without a number gives zero, so startsWithNumber is what tells a real zero from
 * none.
 */
#include "dicom/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace pelorin {

namespace {

// A loop, not find(): number texts are a few bytes, shorter than a library call's setting up.
std::string_view untilZeroByte(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') {
            return text.substr(0, i);
        }
    }
    return text;
}

std::string_view afterSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isClassicSpace(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// Called after one sign was removed. from_chars accepts a minus of its own, so without this check
// "--5" would come out as 5 instead of 0.
bool startsNumber(std::string_view text) {
    return !text.empty() && text.front() != '+' && text.front() != '-';
}

}  // namespace

double parseLeadingDecimal(std::string_view text) {
    text = afterSpace(untilZeroByte(text));
    bool isNegative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        isNegative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!startsNumber(text)) {
        return 0.0;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument) {
        return 0.0;
    }
    // from_chars leaves value unchanged here, so the result is chosen by hand: "1e-400" becomes 0
    // and "1e400" becomes HUGE_VAL.
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: the exponent's sign tells which.
        const std::string_view number(text.data(), static_cast<std::size_t>(end - text.data()));
        const auto exponent = number.find_first_of("eE");
        const bool isTiny = exponent != std::string_view::npos && exponent + 1 < number.size() &&
                            number[exponent + 1] == '-';
        value = isTiny ? 0.0 : HUGE_VAL;
    }
    return isNegative ? -value : value;
}

bool startsWithNumber(std::string_view text) {
    text = afterSpace(untilZeroByte(text));
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // A leading point needs a digit after it: "-.5" counts as a number, "." does not. Words such
    // as "inf", which from_chars would accept, are refused as well.
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
    }
    return !text.empty() && isDigit(text.front());
}

std::int32_t parseLeadingInteger(std::string_view text) {
    text = afterSpace(untilZeroByte(text));
    bool isNegative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        isNegative = text.front() == '-';
        text.remove_prefix(1);
    }
    // One above the largest 32-bit value, because the negative range reaches one further:
    // "-2147483648" is kept exactly, while "2147483648" is clamped to 2147483647 at the end.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        // Capping at every digit keeps the next product far inside 64 bits, however long the run
        // of digits is.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (c - '0'), kLimit);
    }
    const std::int64_t value = isNegative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace pelorin
