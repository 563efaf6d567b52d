#include "series/series_syntaxes.h"

#include <algorithm>

#include "dicom/transfer_syntax.h"
#include "dicom/value_padding.h"

namespace pelorin {

std::uint8_t SeriesSyntaxes::numberOf(std::string_view own, std::string_view uid) {
    const std::string_view bare = withoutPaddingView(uid);
    if (bare == withoutPaddingView(own)) {
        return 0;
    }
    const auto found = std::find(others_.begin(), others_.end(), bare);
    if (found != others_.end()) {
        return static_cast<std::uint8_t>(found - others_.begin() + 1);
    }
    if (findTransferSyntax(bare) == nullptr) {
        if (unknown_ == kMostUnknown) {
            const auto tooMany = std::find(others_.begin(), others_.end(), kTooManyText);
            if (tooMany != others_.end()) {
                return static_cast<std::uint8_t>(tooMany - others_.begin() + 1);
            }
            others_.emplace_back(kTooManyText);
            return static_cast<std::uint8_t>(others_.size());
        }
        ++unknown_;
    }
    others_.emplace_back(bare);
    return static_cast<std::uint8_t>(others_.size());
}

const std::string& SeriesSyntaxes::textOf(const std::string& own, std::uint8_t number) const {
    return number == 0 ? own : others_.at(number - 1);
}

}  // namespace pelorin
