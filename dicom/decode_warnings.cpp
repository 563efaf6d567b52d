#include "dicom/decode_warnings.h"

#include <iostream>
#include <utility>

namespace pelorin {

namespace {

thread_local CollectedWarnings* collecting = nullptr;

}  // namespace

CollectedWarnings::CollectedWarnings() : outer_(collecting) {
    collecting = this;
}

CollectedWarnings::~CollectedWarnings() {
    collecting = outer_;
}

std::string CollectedWarnings::take() {
    return std::exchange(lines_, {});
}

void reportDecodeWarning(const char* line) {
    if (collecting != nullptr) {
        collecting->lines_ += line;
        collecting->lines_ += '\n';
        return;
    }
    std::cerr << line << std::endl;
}

}  // namespace pelorin
