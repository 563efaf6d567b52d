#include "output/volume_preview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>

#include "dicom/slice_header.h"
#include "output/nifti_export.h"
#include "output/path_suffix.h"
#include "series/series_selection.h"
#include "series/slice_geometry.h"
#include "series/slice_runs.h"
#include "series/space_vector.h"

namespace pelorin {

namespace {

constexpr double kLongestSide = 256.0;  // pixels of a panel's longer side, at most
constexpr std::uint32_t kGap = 4;       // black pixels between the panels

// A plane in millimetres: sample (p, q) of `across` by `down` samples lies at
// x = p * xStep + q * xShear, y = q * yStep (y growing downwards in the picture).
struct Panel {
    const SamplePlane* plane;
    double xStep;
    double xShear;
    double yStep;
    bool isBlockAxisDown;  // q counts blocks (the fill blocks show there)

    std::size_t across() const { return plane->across; }
    std::size_t down() const { return plane->down; }
    double width() const {
        const double shear = xShear * static_cast<double>(down() - 1);
        return xStep * static_cast<double>(across()) + std::fabs(shear);
    }
    double height() const { return std::fabs(yStep) * static_cast<double>(down()); }
};

double usable(double pitch) {
    return pitch > 0.0 && std::isfinite(pitch) ? pitch : 1.0;
}

// The even sample of the planes' values that the percentiles are taken of: of each panel, every
// `stride`-th sample from its first, the panels one after the other.
template <typename T>
std::vector<T> evenSample(const std::vector<Panel>& panels, std::size_t stride) {
    std::vector<T> sample;
    for (const Panel& panel : panels) {
        const SamplePlane& plane = *panel.plane;
        for (std::size_t at = 0; at < plane.size(); at += stride) {
            sample.push_back(
                static_cast<T>(sampleAt<T>(plane, at / plane.across, at % plane.across)));
        }
    }
    return sample;
}

// Of `sample`'s values as modality values (value x slope + intercept), those at the places
// `fractions` of the way from the smallest to the largest, the place of fraction f being
// f x (count - 1) rounded down.
template <typename T>
std::pair<double, double> percentiles(const std::vector<T>& sample, double slope, double intercept,
                                      double lowFraction, double highFraction) {
    if (sample.empty()) {
        return {0.0, 0.0};
    }
    const auto placeOf = [&](double fraction) {
        return static_cast<std::size_t>(fraction * static_cast<double>(sample.size() - 1));
    };
    if constexpr (sizeof(T) <= 2) {
        // A histogram of the samples: the transformation keeps their order (reverses it for a
        // negative slope), so the value at a place is that of the sample at the same place (at
        // the mirrored one) among the samples.
        constexpr std::size_t kValues = std::size_t{1} << (8 * sizeof(T));
        std::vector<std::uint32_t> counts(kValues, 0);
        for (const T value : sample) {
            ++counts[static_cast<std::make_unsigned_t<T>>(value - std::numeric_limits<T>::min())];
        }
        const auto valueAt = [&](std::size_t place) {
            if (slope < 0) {
                place = sample.size() - 1 - place;
            }
            std::size_t seen = 0;
            std::size_t bin = 0;
            while (seen + counts[bin] <= place) {
                seen += counts[bin++];
            }
            const double stored =
                static_cast<double>(std::numeric_limits<T>::min()) + static_cast<double>(bin);
            return stored * slope + intercept;
        };
        return {valueAt(placeOf(lowFraction)), valueAt(placeOf(highFraction))};
    } else {
        std::vector<double> values;
        values.reserve(sample.size());
        for (const T value : sample) {
            values.push_back(static_cast<double>(value) * slope + intercept);
        }
        const auto valueAt = [&](std::size_t place) {
            std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(place),
                             values.end());
            return values[place];
        };
        const double low = valueAt(placeOf(lowFraction));
        return {low, valueAt(placeOf(highFraction))};
    }
}

std::optional<double> firstNumber(const std::string& text) {
    std::string_view value = withoutPaddingView(text.substr(0, text.find('\\')));
    double number = 0;
    const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
    if (result.ec != std::errc() || result.ptr != value.data() + value.size() ||
        !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// Which blocks of `volume` are fill blocks: those of a filled volume of the series' runs.
std::vector<bool> fillBlocksOf(const DicomSeries& series, const WrittenFile& volume) {
    std::vector<bool> fill(volume.slices, false);
    SliceRuns runs;
    findSliceRuns(series, seriesGeometry(series), runs);
    if (volume.run != 0 || volume.slices == series.slices.size() ||
        volume.slices != filledVolumeDepth(runs)) {
        return fill;
    }
    std::size_t block = 0;
    for (const SliceRun& run : runs) {
        block += run.count;
        for (std::uint32_t m = 0; m < run.missing && block < fill.size(); ++m) {
            fill[block++] = true;
        }
    }
    return fill;
}

template <typename T>
RgbImage drawPreview(const WrittenFile& volume, const PreviewPlanes& planes,
                     const PreviewWindow& window, const std::vector<bool>& fillBlocks) {
    const VolumePlacement& placed = volume.placement;
    const double cp = usable(volume.columnPitch);
    const double rp = usable(volume.rowPitch);
    const double step = usable(placed.sliceStep);
    const Vector3& u = placed.alongRow;
    const Vector3& v = placed.alongColumn;
    const Vector3& w = placed.acrossSlices;
    const Vector3 n = cross(u, v);
    double wn = dot(w, n);
    if (std::fabs(wn) < 1e-6) {
        wn = 1.0;
    }
    const std::size_t depth = volume.slices;
    // The block axis goes up the picture where it runs along the normal, so that a head-first
    // series stands with the head at the top.
    const double blockDown = -step * wn;
    const std::vector<Panel> panels = {
        {&planes.middleBlock, cp, 0.0, rp, false},
        {&planes.middleRow, cp, step * dot(w, u), blockDown, true},
        {&planes.middleColumn, rp, step * dot(w, v), blockDown, true},
    };
    double longest = 1e-9;
    for (const Panel& panel : panels) {
        longest = std::max({longest, panel.width(), panel.height()});
    }
    const double mmPerPixel = longest / kLongestSide;
    std::vector<std::uint32_t> widths;
    std::uint32_t width = 0;
    std::uint32_t height = 1;
    for (const Panel& panel : panels) {
        widths.push_back(std::max<std::uint32_t>(
            1, static_cast<std::uint32_t>(std::ceil(panel.width() / mmPerPixel))));
        width += widths.back() + (width == 0 ? 0 : kGap);
        height =
            std::max(height, static_cast<std::uint32_t>(std::ceil(panel.height() / mmPerPixel)));
    }

    double low = 0;
    double high = 0;
    if (window.center && window.width && *window.width >= 1) {
        low = *window.center - 0.5 - (*window.width - 1) / 2;
        high = *window.center - 0.5 + (*window.width - 1) / 2;
    } else {
        // The percentiles of an even sample of at most kSampled of the planes' values.
        constexpr std::size_t kSampled = 1 << 16;
        std::size_t count = 0;
        for (const Panel& panel : panels) {
            count += panel.plane->size();
        }
        const std::size_t stride = std::max<std::size_t>(1, count / kSampled);
        std::tie(low, high) =
            percentiles(evenSample<T>(panels, stride), window.slope, window.intercept, 0.01, 0.99);
    }
    const double range = high > low ? high - low : 1.0;
    // Grey = (sample x slope + intercept - low) / range x 255, as one product and one sum.
    const double greyScale = window.slope / range * 255.0;
    const double greyShift = (window.intercept - low) / range * 255.0;

    RgbImage image(width, height);
    std::uint32_t left = 0;
    constexpr std::size_t kNone = ~std::size_t{0};
    std::vector<std::size_t> columnOf;  // of each pixel across, its sample; kNone for none
    for (std::size_t p = 0; p < panels.size(); ++p) {
        const Panel& panel = panels[p];
        const SamplePlane& plane = *panel.plane;
        // Where sample (0, 0) lies in the panel, in mm: the sheared rows start further along.
        const double shift =
            panel.xShear < 0 ? -panel.xShear * static_cast<double>(plane.down - 1) : 0;
        const double top = panel.yStep < 0 ? -panel.yStep * static_cast<double>(plane.down) : 0;
        // The sample of each pixel across the line of block q; the same for every line of a
        // panel without shear.
        const auto findColumns = [&](std::size_t q) {
            columnOf.assign(widths[p], kNone);
            for (std::uint32_t x = 0; x < widths[p]; ++x) {
                const double mx =
                    (x + 0.5) * mmPerPixel - shift - static_cast<double>(q) * panel.xShear;
                const double pf = std::floor(mx / panel.xStep);
                if (pf >= 0 && pf < static_cast<double>(plane.across)) {
                    columnOf[x] = static_cast<std::size_t>(pf);
                }
            }
        };
        std::size_t columnsFound = kNone;  // the line columnOf was found for
        for (std::uint32_t y = 0; y < height; ++y) {
            const double my = (y + 0.5) * mmPerPixel - top;
            const double qf = std::floor(my / panel.yStep);
            if (qf < 0 || qf >= static_cast<double>(plane.down)) {
                continue;
            }
            const auto q = static_cast<std::size_t>(qf);
            const std::size_t line = panel.xShear != 0 ? q : 0;
            if (line != columnsFound) {
                findColumns(q);
                columnsFound = line;
            }
            // The middle block's plane is a fill block's where that block is one.
            const std::size_t blockOf = panel.isBlockAxisDown ? q : depth / 2;
            const bool isFill = blockOf < fillBlocks.size() && fillBlocks[blockOf];
            for (std::uint32_t x = 0; x < widths[p]; ++x) {
                const std::size_t s = columnOf[x];
                if (s == kNone) {
                    continue;
                }
                const double scaled =
                    std::clamp(sampleAt<T>(plane, q, s) * greyScale + greyShift, 0.0, 255.0);
                const auto grey = static_cast<std::uint8_t>(scaled + 0.5);
                if (isFill) {
                    image.set(left + x, y, static_cast<std::uint8_t>(128 + grey / 2),
                              static_cast<std::uint8_t>(grey / 4),
                              static_cast<std::uint8_t>(grey / 4));
                } else {
                    image.set(left + x, y, grey, grey, grey);
                }
            }
        }
        left += widths[p] + kGap;
    }
    return image;
}

}  // namespace

RgbImage previewImage(const WrittenFile& volume, const PreviewPlanes& planes,
                      const PreviewWindow& window, const std::vector<bool>& fillBlocks) {
    const SampleType& type = planes.samples;
    switch (type.bytesPerSample) {
        case 1:
            return type.isSigned ? drawPreview<std::int8_t>(volume, planes, window, fillBlocks)
                                 : drawPreview<std::uint8_t>(volume, planes, window, fillBlocks);
        case 2:
            return type.isSigned ? drawPreview<std::int16_t>(volume, planes, window, fillBlocks)
                                 : drawPreview<std::uint16_t>(volume, planes, window, fillBlocks);
        default:
            return type.isSigned ? drawPreview<std::int32_t>(volume, planes, window, fillBlocks)
                                 : drawPreview<std::uint32_t>(volume, planes, window, fillBlocks);
    }
}

void writePreviews(const DicomSeries& series, WrittenFiles& written, ProgressSink& progress,
                   std::vector<std::string>& notes) {
    SliceHeader first(series.slices.front()->filePath());
    first.parseDicomFileFailure();
    std::set<std::filesystem::path::string_type> done;
    const std::size_t files = written.size();
    bool isNoted = false;
    for (std::size_t i = 0; i < files; ++i) {
        const WrittenFile volume = written[i];
        if (volume.kind != WrittenKind::Volume && volume.kind != WrittenKind::Nifti) {
            continue;
        }
        auto text = volume.path.native();
        for (const char* extension : {".nii.gz", ".nii", ".vol"}) {
            if (endsWith(volume.path, extension)) {
                text.resize(text.size() - std::strlen(extension));
                break;
            }
        }
        text += nativeFromAscii(".png");
        if (!done.insert(text).second) {
            continue;
        }
        const SampleType& type = volume.samples;
        const bool isGrey =
            type.samplesPerPixel == 1 &&
            (type.bytesPerSample == 1 || type.bytesPerSample == 2 || type.bytesPerSample == 4);
        if (!isGrey || volume.slices == 0 || volume.rows == 0 || volume.columns == 0) {
            if (!isNoted) {
                notes.push_back(
                    "no preview written: only volumes of one sample of 1, 2 or 4 "
                    "bytes per pixel are previewed");
                isNoted = true;
            }
            continue;
        }
        PreviewWindow window;
        // Stored samples become modality values by the series' one rescale; rescaled ones are.
        if (volume.hasStoredRescale) {
            window.slope = volume.rescaleSlope;
            window.intercept = volume.rescaleIntercept;
        }
        window.center = firstNumber(first.windowCenterText);
        window.width = firstNumber(first.windowWidthText);
        const RgbImage image =
            previewImage(volume, readPreviewPlanes(volume), window, fillBlocksOf(series, volume));
        WrittenFile preview = volume;
        preview.kind = WrittenKind::Preview;
        preview.path = std::filesystem::path(text);
        writeTextOutput(preview, pngBytes(image), written, progress);
    }
}

}  // namespace pelorin
