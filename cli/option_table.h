#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin::cli {

// One command-line option: a row of the program's table. A new option is one more row.
struct OptionSpec {
    std::string_view name;       // "--mode"
    std::string_view valueName;  // "MODE" for an option that takes a value, empty for a flag
    std::string_view help;       // what it does, for --help
    // Takes the value (empty for a flag); returns an error text, empty when the value is fine.
    std::function<std::string(std::string_view value)> apply;
    std::string_view shortName = {};  // "-h", or empty
};

struct ParsedArguments {
    std::vector<std::string> operands;
    std::vector<int> operandPlaces;  // where each operand stands in argv
    std::string error;               // empty when the arguments parsed
};

// Parses "--name VALUE", "--name=VALUE", flags and their short names; "--" ends the options.
// Anything else that starts with "-" (but "-" alone) is an unknown option.
ParsedArguments parseArguments(std::span<const OptionSpec> options, int argc,
                               const char* const* argv);

// The table as an aligned list for --help, each help text wrapped at its spaces so that no
// line is wider than kHelpColumns (its own line breaks kept).
inline constexpr std::size_t kHelpColumns = 79;
std::string describeOptions(std::span<const OptionSpec> options);

// Whole-number values; false when `text` is not one or is outside [low, high].
bool parseInteger(std::string_view text, long long low, long long high, long long& value);
bool parseReal(std::string_view text, double& value);

}  // namespace pelorin::cli
