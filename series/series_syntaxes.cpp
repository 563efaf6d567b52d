/*
 * Gives each transfer syntax of a series a one-byte number and finds its text again. Entries are
 * appended and never removed or reordered here, so a number once given keeps its meaning.
 */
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
    if (findTransferSyntax(bare) == nullptr &&
        std::find(others_.begin(), others_.end(), bare) == others_.end()) {
        // The 200th unknown text still gets its own entry; from the 201st on, new ones share that
        // of kTooManyText.
        if (unknown_ == kMostUnknown) {
            return numberTaking(kTooManyText);
        }
        ++unknown_;
    }
    return numberTaking(bare);
}

std::uint8_t SeriesSyntaxes::numberTaking(std::string_view text) {
    auto found = std::find(others_.begin(), others_.end(), text);
    if (found == others_.end()) {
        others_.emplace_back(text);
        found = others_.end() - 1;
    }
    return static_cast<std::uint8_t>(found - others_.begin() + 1);
}

const std::string& SeriesSyntaxes::textOf(const std::string& own, std::uint8_t number) const {
    return number == 0 ? own : others_.at(number - 1);
}

}  // namespace pelorin
