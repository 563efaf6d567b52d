/*
 * Reads a command line by a table of options and prints the same table as help text.
 * parseArguments walks argv once and hands each value to the option's own apply, so settings take
 * effect in command-line order and the ones before an error stay applied; the first error ends the
 * walk. The two number parsers accept a text only as a whole and leave the caller's value
 * untouched when they return false.
 */
#include "cli/option_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pelorin::cli {

namespace {

const OptionSpec* findOption(std::span<const OptionSpec> options, std::string_view name) {
    for (const auto& option : options) {
        if (option.name == name || (!option.shortName.empty() && option.shortName == name)) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

ParsedArguments parseArguments(std::span<const OptionSpec> options, int argc,
                               const char* const* argv) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // The size test makes "-" alone and an empty argument operands, and it also guards
        // argument[0].
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            parsed.operands.emplace_back(argument);
            parsed.operandPlaces.push_back(i);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        // Without a "=" the position is npos and substr takes the whole argument. Only the first
        // "=" splits, so "--mode=a=b" gives the value "a=b".
        const std::string_view name = argument.substr(0, equals);
        const OptionSpec* option = findOption(options, name);
        if (option == nullptr) {
            parsed.error = "unknown option: " + std::string(name);
            return parsed;
        }
        std::string_view value;
        if (option->valueName.empty()) {
            if (equals != std::string_view::npos) {
                parsed.error = "option " + std::string(name) + " takes no value";
                return parsed;
            }
        } else if (equals != std::string_view::npos) {
            // "--name=" passes an empty value on to apply; it does not count as a missing one.
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            // The next argument is taken whatever it looks like, even one that starts with "-" or
            // is "--"; stepping i keeps it from being read again as an option.
            value = argv[++i];
        } else {
            parsed.error =
                "option " + std::string(name) + " needs a value " + std::string(option->valueName);
            return parsed;
        }
        if (std::string error = option->apply(value); !error.empty()) {
            parsed.error = std::string(name) + ": " + error;
            return parsed;
        }
    }
    return parsed;
}

// Goes over the table twice: first for the widest heading that may share a line with its help,
// then for the text itself.
std::string describeOptions(std::span<const OptionSpec> options) {
    std::size_t width = 0;
    auto heading = [](const OptionSpec& option) {
        std::string text =
            option.shortName.empty() ? std::string() : std::string(option.shortName) + ", ";
        text += option.name;
        if (!option.valueName.empty()) {
            text += " " + std::string(option.valueName);
        }
        return text;
    };
    // A heading longer than this stands on a line of its own, so that one long option does not
    // push every help text to the right.
    constexpr std::size_t kLongestInline = 16;
    for (const auto& option : options) {
        const std::size_t size = heading(option).size();
        width = size <= kLongestInline ? std::max(width, size) : width;
    }
    // Two spaces stand before a heading and at least two after it. With a width of 10 the help
    // starts at column 14: a heading of 6 takes 2 + 6 and is followed by 10 - 6 + 2 = 6 spaces.
    const std::size_t indent = width + 4;
    std::string text;
    for (const auto& option : options) {
        const std::string head = heading(option);
        text += "  " + head +
                (head.size() <= width ? std::string(width - head.size() + 2, ' ')
                                      : "\n" + std::string(indent, ' '));
        // Continuation lines of a long help text line up under its first line.
        std::size_t column = indent;
        bool isLineStart = true;
        std::string_view rest = option.help;
        while (!rest.empty()) {
            const std::size_t end = rest.find_first_of(" \n");
            const std::string_view word = rest.substr(0, end);
            // Two spaces in a row give an empty word between them, which is passed over, so runs
            // of spaces shrink to one.
            if (!word.empty()) {
                const std::size_t needed = word.size() + (isLineStart ? 0 : 1);
                // A word is never split: one too long for any line is written whole at the line's
                // start, since breaking there again would gain nothing.
                if (!isLineStart && column + needed > kHelpColumns) {
                    text += "\n" + std::string(indent, ' ');
                    column = indent;
                    isLineStart = true;
                }
                text += (isLineStart ? "" : " ") + std::string(word);
                column += word.size() + (isLineStart ? 0 : 1);
                isLineStart = false;
            }
            if (end == std::string_view::npos) {
                break;
            }
            if (rest[end] == '\n') {
                text += "\n" + std::string(indent, ' ');
                column = indent;
                isLineStart = true;
            }
            rest.remove_prefix(end + 1);
        }
        text += "\n";
    }
    return text;
}

bool parseInteger(std::string_view text, long long low, long long high, long long& value) {
    long long parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars stops at the first character it cannot use, so "12x" is caught by the end
    // pointer, and a number too big for long long by the error code.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || parsed < low ||
        parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

bool parseReal(std::string_view text, double& value) {
    double parsed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // from_chars also reads "inf" and "nan", which the finite test turns away.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace pelorin::cli
