#include "job/setting_words.h"

#include <array>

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

}  // namespace pelorin
