/*
 * Translates settings to the words that name them and back, using one constant table for each enum
 * so that both directions agree. Reading a word scans the table and gives an empty optional when
 * nothing matches; naming a value scans the same table the other way. The kinds of slice to skip
 * work by index instead: place k in image_kind::kSkipKinds and row k of the word table here have
 * to mean the same kind.
 */
#include "job/setting_words.h"

#include <array>

#include "dicom/image_kinds.h"

namespace pelorin {

namespace {

// A setting's value and the word that names it, with a code besides where it has one.
template <class Value>
struct ValueWord {
    Value value;
    std::string_view word;
    std::string_view code = {};
};

constexpr std::array<ValueWord<ConversionMode>, 4> kModeWords = {{
    {kMultiRaw, "raw", "0"},
    {kSingleVolume, "volume", "1"},
    {kFilledVolume, "filled", "2"},
    {kRunVolumes, "runs", "3"},
}};

constexpr std::array<ValueWord<HeaderFormat>, 2> kHeaderFormatWords = {{
    {HeaderFormat::Nrrd, "nrrd"},
    {HeaderFormat::MetaImage, "mhd"},
}};

template <class Value, std::size_t N>
std::optional<Value> valueNamed(const std::array<ValueWord<Value>, N>& words,
                                std::string_view name) {
    for (const ValueWord<Value>& entry : words) {
        // Without the check for an empty code, an empty name would match the first row that has
        // none: "" would read as Nrrd. The comparison is exact, so "RAW" names no mode.
        if (entry.word == name || (!entry.code.empty() && entry.code == name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// "none" for a value without a word.
template <class Value, std::size_t N>
std::string_view wordOf(const std::array<ValueWord<Value>, N>& words, Value value) {
    for (const ValueWord<Value>& entry : words) {
        if (entry.value == value) {
            return entry.word;
        }
    }
    return "none";
}

}  // namespace

std::optional<ConversionMode> modeNamed(std::string_view name) {
    return valueNamed(kModeWords, name);
}

std::string_view modeWord(ConversionMode mode) {
    return wordOf(kModeWords, mode);
}

std::optional<HeaderFormat> headerFormatNamed(std::string_view name) {
    return valueNamed(kHeaderFormatWords, name);
}

std::string_view headerFormatWord(HeaderFormat format) {
    return wordOf(kHeaderFormatWords, format);
}

ImageKindWords imageKindWords(std::size_t kind) {
    // Rows follow the order of image_kind::kSkipKinds; at() throws std::out_of_range for a kind of
    // 3 or more.
    static constexpr std::array<ImageKindWords, 3> kWords = {{
        {"localizer", "localizer", "localizers", "Image Type (0008,0008) value 3 LOCALIZER"},
        {"derived", "derived image", "derived images", "Image Type (0008,0008) value 1 DERIVED"},
        {"secondary", "secondary image", "secondary images",
         "Image Type (0008,0008) value 2 SECONDARY, or a Secondary Capture SOP Class UID "
         "(0008,0016)"},
    }};
    return kWords.at(kind);
}

std::string skipWordsOf(std::uint8_t kinds) {
    std::string words;
    for (std::size_t k = 0; k < image_kind::kSkipKinds.size(); ++k) {
        // Bits that belong to no entry of kSkipKinds add nothing, and 0 gives an empty text.
        if ((kinds & image_kind::kSkipKinds[k]) != 0) {
            words += (words.empty() ? "" : ",") + std::string(imageKindWords(k).option);
        }
    }
    return words;
}

std::optional<std::uint8_t> skippedKindNamed(std::string_view name) {
    for (std::size_t k = 0; k < image_kind::kSkipKinds.size(); ++k) {
        // Takes a single word: a list such as "localizer,derived" matches nothing and has to be
        // split by the caller.
        if (name == imageKindWords(k).option) {
            return image_kind::kSkipKinds[k];
        }
    }
    return std::nullopt;
}

}  // namespace pelorin
