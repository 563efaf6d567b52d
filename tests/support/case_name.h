#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace pelorin::test {

// A case's name as a GoogleTest name may hold it: letters and digits, every other character an
// underscore.
inline std::string caseName(std::string_view name) {
    std::string text;
    for (const char c : name) {
        text += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return text;
}

// Names each instance of a parameterised test after its parameter's `name`.
struct NamedAfterCase {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return caseName(info.param.name);
    }
};

}  // namespace pelorin::test
