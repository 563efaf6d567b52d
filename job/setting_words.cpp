#include "job/setting_words.h"

#include <array>

#include "dicom/image_kinds.h"

namespace pelorin {

namespace {

struct ModeWord {
    ConversionMode mode;
    std::string_view word;
    std::string_view code;
};

constexpr std::array<ModeWord, 4> kModeWords = {{
    {kMultiRaw, "raw", "0"},
    {kSingleVolume, "volume", "1"},
    {kFilledVolume, "filled", "2"},
    {kRunVolumes, "runs", "3"},
}};

struct HeaderFormatWord {
    HeaderFormat format;
    std::string_view word;
};

constexpr std::array<HeaderFormatWord, 2> kHeaderFormatWords = {{
    {HeaderFormat::Nrrd, "nrrd"},
    {HeaderFormat::MetaImage, "mhd"},
}};

}  // namespace

std::optional<ConversionMode> modeNamed(std::string_view name) {
    for (const ModeWord& entry : kModeWords) {
        if (entry.word == name || entry.code == name) {
            return entry.mode;
        }
    }
    return std::nullopt;
}

std::string_view modeWord(ConversionMode mode) {
    for (const ModeWord& entry : kModeWords) {
        if (entry.mode == mode) {
            return entry.word;
        }
    }
    return "none";
}

std::optional<HeaderFormat> headerFormatNamed(std::string_view name) {
    for (const HeaderFormatWord& entry : kHeaderFormatWords) {
        if (entry.word == name) {
            return entry.format;
        }
    }
    return std::nullopt;
}

std::string_view headerFormatWord(HeaderFormat format) {
    for (const HeaderFormatWord& entry : kHeaderFormatWords) {
        if (entry.format == format) {
            return entry.word;
        }
    }
    return "none";
}

ImageKindWords imageKindWords(std::size_t kind) {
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
        if ((kinds & image_kind::kSkipKinds[k]) != 0) {
            words += (words.empty() ? "" : ",") + std::string(imageKindWords(k).option);
        }
    }
    return words;
}

std::optional<std::uint8_t> skippedKindNamed(std::string_view name) {
    for (std::size_t k = 0; k < image_kind::kSkipKinds.size(); ++k) {
        if (name == imageKindWords(k).option) {
            return image_kind::kSkipKinds[k];
        }
    }
    return std::nullopt;
}

}  // namespace pelorin
