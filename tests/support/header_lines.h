#pragma once

// Reading back the text header that the converter writes beside its raw data.

#include <array>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace pelorin::test {

// The value of the header's line `KEY: VALUE`, or nothing where it has none.
inline std::string headerLine(const std::string& header, const std::string& key) {
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(key + ": ")) {
            return line.substr(key.size() + 2);
        }
    }
    return {};
}

// "(a,b,c)" groups of a header line's value, in order.
inline std::vector<std::array<double, 3>> triples(const std::string& text) {
    std::vector<std::array<double, 3>> found;
    for (std::size_t at = text.find('('); at != std::string::npos; at = text.find('(', at + 1)) {
        std::array<double, 3> p{};
        char comma = 0;
        std::istringstream in(text.substr(at + 1));
        in >> p[0] >> comma >> p[1] >> comma >> p[2];
        found.push_back(p);
    }
    return found;
}

}  // namespace pelorin::test
