#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelorin {

// The transfer syntaxes of a series' slices besides the series' own (its facts'), each once,
// without its padding, in the order first met. A slice record keeps only the number of its
// slice's syntax (SliceRecord::transferSyntax): 0 for the series' own, n for the n-th of these.
class SeriesSyntaxes {
  public:
    // Syntaxes that no table of the reader knows are kept up to this many, so that every one it
    // knows finds a number besides; a further one takes the number of kTooManyText.
    static constexpr std::size_t kMostUnknown = 200;
    static constexpr std::string_view kTooManyText =
        "more transfer syntaxes than a series of slices keeps";

    // The number of `uid` in a series whose own syntax is `own`, taken in where it is new.
    std::uint8_t numberOf(std::string_view own, std::string_view uid);
    // The syntax of number `number`: `own` for 0. Throws std::out_of_range for a number that
    // numberOf did not give.
    const std::string& textOf(const std::string& own, std::uint8_t number) const;
    // The others, number 1 first.
    const std::vector<std::string>& others() const { return others_; }

    friend bool operator==(const SeriesSyntaxes&, const SeriesSyntaxes&) = default;

  private:
    // The number of `text` among the others, taken in where it is new.
    std::uint8_t numberTaking(std::string_view text);

    std::vector<std::string> others_;
    std::size_t unknown_ = 0;
};

}  // namespace pelorin
