#include "series/series_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "pixels/decoded_slice.h"
#include "pixels/frame_codec.h"
#include "series/image_kind_slices.h"
#include "series/slice_files.h"
#include "series/slice_runs.h"

namespace pelorin {

namespace {

using Found = std::optional<SeriesFinding>;

// A finding of `facts` counting the slices that pass `test`; none where no slice does.
Found ifAny(const DicomSeries& series, const SliceTest& test, FindingFacts facts) {
    return findingWhere(series.slices, test, std::move(facts));
}

bool isMosaicReason(UnlistedFrames why) {
    return why == UnlistedFrames::kMosaicNoCount || why == UnlistedFrames::kMosaicTooSmall ||
           why == UnlistedFrames::kMosaicCompressed;
}

// Why the files of several images (or the mosaics) were left one slice each, each reason once,
// in their order.
std::vector<UnlistedFrames> unlistedReasons(const DicomSeries& series, bool isMosaic) {
    std::vector<UnlistedFrames> met;
    for (const auto& slice : series.slices) {
        const UnlistedFrames why = slice->unlistedFrames;
        if (why != UnlistedFrames::kNone && isMosaicReason(why) == isMosaic &&
            std::find(met.begin(), met.end(), why) == met.end()) {
            met.push_back(why);
        }
    }
    std::sort(met.begin(), met.end());
    return met;
}

// Files of the folder that cannot be read (no permission, or gone since the listing): slices of
// the series, for all anyone knows.
Found unreadableFiles(const MeasuredSeries& measured) {
    std::vector<std::filesystem::path> files;
    for (const SkippedEntry& entry : measured.series.skipped) {
        if (entry.reason.kind == ReadFailureKind::kCannotOpen) {
            files.push_back(entry.path);
        }
    }
    if (files.empty()) {
        return std::nullopt;
    }
    return SeriesFinding{UnreadableFiles{}, std::move(files)};
}

Found severalSeries(const MeasuredSeries& measured) {
    auto groups = findSeriesGroups(measured.series);
    if (groups.size() < 2) {
        return std::nullopt;
    }
    return SeriesFinding{SeveralSeries{std::move(groups)}};
}

// Compressed pixel data that no decoder of this build reads: copied, it would be no samples.
bool isUndecoded(const SliceFields& slice) {
    return slice.isPixelDataEncapsulated && !decodesFrames(slice);
}

Found compressed(const MeasuredSeries& measured) {
    CompressedPixelData facts;
    for (const auto& slice : measured.series.slices) {
        if (!isUndecoded(*slice)) {
            continue;
        }
        std::string uid = withoutPadding(slice->transferSyntaxUidText());
        auto& known = facts.transferSyntaxes;
        if (std::find(known.begin(), known.end(), uid) == known.end()) {
            known.push_back(std::move(uid));
        }
    }
    return ifAny(measured.series, isUndecoded, std::move(facts));
}

// Decoded frames of a lossy process: samples, but not those the scanner measured.
Found lossyFrames(const MeasuredSeries& measured) {
    return ifAny(
        measured.series,
        [](const SliceFields& s) {
            return decodesFrames(s) && (frameSyntaxOf(s.transferSyntaxUidText()).isLossy ||
                                        s.isPresent(presence::kLossyImageCompression));
        },
        LossyPixelData{});
}

Found severalFrames(const MeasuredSeries& measured) {
    // Files whose frames became slices each are no longer one slice of several frames.
    const auto isMultiFrame = [](const SliceFields& s) {
        return s.isPresent(presence::kNumberOfFrames) && s.numberOfFrames > 1 &&
               s.frame().frameNumber == 0;
    };
    SeveralFrames facts;
    facts.unlisted = unlistedReasons(measured.series, false);
    for (const auto& slice : measured.series.slices) {
        if (isMultiFrame(*slice)) {
            facts.frames += static_cast<std::uint64_t>(slice->numberOfFrames);
        }
    }
    return ifAny(measured.series, isMultiFrame, facts);
}

// Mosaics that could not be cut into their images.
Found uncutMosaic(const MeasuredSeries& measured) {
    return ifAny(
        measured.series, [](const SliceFields& s) { return isMosaicReason(s.unlistedFrames); },
        UncutMosaic{unlistedReasons(measured.series, true)});
}

// All the blocks of the series' slices (fill blocks are none of them): how many of their bytes
// a conversion reads from the files, and how many are zero bytes because the files fall short.
Found mostlyPadding(const MeasuredSeries& measured) {
    const DicomSeries& series = measured.series;
    const std::uint64_t blockBytes = firstOf(series).sliceBytes();
    std::uint64_t read = 0;
    std::uint64_t total = 0;
    for (const auto& slice : series.slices) {
        // Compressed bytes no decoder reads are refused as such, not as padding.
        if (!isUndecoded(*slice)) {
            read += std::min(blockPixelBytes(*slice), blockBytes);
            total += blockBytes;
        }
    }
    const std::uint64_t padding = total - read;
    if (padding <= read) {
        return std::nullopt;
    }
    return SeriesFinding{MostlyPadding{padding, read, sliceSizeOf(firstOf(series))},
                         {firstOf(series).filePath()}};
}

Found otherSize(const MeasuredSeries& measured) {
    const SliceFields& first = firstOf(measured.series);
    return ifAny(
        measured.series,
        [&](const SliceFields& s) {
            return s.rows != first.rows || s.columns != first.columns ||
                   s.bytesPerPixel != first.bytesPerPixel ||
                   s.samplesOfPixel() != first.samplesOfPixel();
        },
        OtherSize{sliceSizeOf(first)});
}

Found shortPixelData(const MeasuredSeries& measured) {
    const std::uint64_t blockBytes = firstOf(measured.series).sliceBytes();
    return ifAny(
        measured.series,
        [&](const SliceFields& s) { return !isUndecoded(s) && blockPixelBytes(s) < blockBytes; },
        ShortPixelData{blockBytes});
}

// The slices whose SOP Instance UID key an earlier slice has, by place: the keys' hashes with
// their places sorted (equal keys then lie together, in series order), 16 bytes a slice.
std::vector<bool> repeatedKeys(const DicomSeries& series) {
    struct Keyed {
        std::uint64_t hash;
        std::uint32_t place;
    };
    const auto keyOf = [&](const Keyed& k) { return series.slices[k.place]->sopInstanceUidKey(); };
    std::vector<Keyed> keyed;
    keyed.reserve(series.slices.size());
    for (std::size_t i = 0; i < series.slices.size(); ++i) {
        const std::string_view key = series.slices[i]->sopInstanceUidKey();
        if (!key.empty()) {
            keyed.push_back({std::hash<std::string_view>{}(key), static_cast<std::uint32_t>(i)});
        }
    }
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.hash != b.hash) {
            return a.hash < b.hash;
        }
        const int order = keyOf(a).compare(keyOf(b));
        return order != 0 ? order < 0 : a.place < b.place;
    });
    std::vector<bool> repeated(series.slices.size());
    for (std::size_t i = 1; i < keyed.size(); ++i) {
        if (keyed[i].hash == keyed[i - 1].hash && keyOf(keyed[i]) == keyOf(keyed[i - 1])) {
            repeated[keyed[i].place] = true;
        }
    }
    return repeated;
}

Found repeatedInstances(const MeasuredSeries& measured) {
    const std::vector<bool> repeated = repeatedKeys(measured.series);
    std::size_t place = 0;
    return ifAny(
        measured.series,
        [&](const SliceFields&) { return repeated[place++]; },  // each once, in order
        RepeatedInstances{});
}

Found severalSamples(const MeasuredSeries& measured) {
    const auto isColour = [](const SliceFields& s) { return s.samplesOfPixel() > 1; };
    const auto& slices = measured.series.slices;
    const auto first =
        std::find_if(slices.begin(), slices.end(), [&](const auto& s) { return isColour(*s); });
    if (first == slices.end()) {
        return std::nullopt;
    }
    const SliceFields& colour = **first;
    return ifAny(measured.series, isColour,
                 SeveralSamples{colour.samplesOfPixel(), blockPhotometricInterpretation(colour),
                                blockPlanarConfiguration(colour)});
}

Found noBytesPerSample(const MeasuredSeries& measured) {
    const SliceFields& first = firstOf(measured.series);
    if (first.bytesPerPixel != 0) {
        return std::nullopt;
    }
    return SeriesFinding{NoBytesPerSample{first.bitsAllocated}};
}

// Positions that go both ways along the slice order: the Instance Numbers do not follow the
// slices' places (ordered by position, the steps all go one way).
Found orderAgainstPositions(const MeasuredSeries& measured) {
    if (measured.geometry.orientations > 1) {
        return std::nullopt;  // positions along one slice's normal tell nothing of the others
    }
    if (measured.volumes.isRepeated()) {
        return std::nullopt;  // each volume's positions go one way; ordered by them, they mix
    }
    const auto& p = measured.geometry.positions;
    OrderAgainstPositions facts;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        facts.rising += p[i + 1] > p[i] ? 1 : 0;
        facts.falling += p[i + 1] < p[i] ? 1 : 0;
    }
    if (facts.rising == 0 || facts.falling == 0) {
        return std::nullopt;
    }
    facts.steps = p.size() - 1;
    facts.isRising = measured.geometry.isRising;
    return SeriesFinding{facts};
}

Found localizers(const MeasuredSeries& measured) {
    return localizersInStack(measured.series);
}

Found severalOrientations(const MeasuredSeries& measured) {
    const SeriesGeometry& geometry = measured.geometry;
    if (geometry.orientations < 2) {
        return std::nullopt;
    }
    const std::uint32_t firstGroup =
        *std::find_if(geometry.orientationGroups.begin(), geometry.orientationGroups.end(),
                      [](std::uint32_t group) { return group != SeriesGeometry::kUnplaced; });
    std::size_t place = 0;
    return ifAny(
        measured.series,
        [&](const SliceFields&) {
            const std::uint32_t group = geometry.orientationGroups[place++];
            return group != SeriesGeometry::kUnplaced && group != firstGroup;
        },
        SeveralOrientations{geometry.orientations});
}

Found unplacedSlices(const MeasuredSeries& measured) {
    const SeriesGeometry& geometry = measured.geometry;
    if (!geometry.isPlaced()) {
        return std::nullopt;
    }
    std::size_t place = 0;
    return ifAny(
        measured.series,
        [&](const SliceFields&) {
            return geometry.orientationGroups[place++] == SeriesGeometry::kUnplaced;
        },
        UnplacedSlices{});
}

Found notPlaced(const MeasuredSeries& measured) {
    if (measured.geometry.isPlaced()) {
        return std::nullopt;
    }
    return SeriesFinding{NotPlaced{}};
}

Found repeatedPositions(const MeasuredSeries& measured) {
    if (!measured.volumes.isRepeated()) {
        return std::nullopt;
    }
    return SeriesFinding{RepeatedPositions{measured.volumes.volumes, measured.volumes.positions}};
}

Found sheared(const MeasuredSeries& measured) {
    if (!measured.geometry.isSheared()) {
        return std::nullopt;
    }
    return SeriesFinding{ShearedStack{measured.geometry.tiltDegrees}};
}

// The slices for whose files the reader counted `warning`.
template <DecodeWarning warning>
Found readerWarning(const MeasuredSeries& measured) {
    return ifAny(
        measured.series,
        [](const SliceFields& s) {
            return s.decodeWarnings[static_cast<std::size_t>(warning)] > 0;
        },
        ReaderWarning{warning, measured.series.slices.size()});
}

// The gaps of the runs would take more fill blocks than the most a filled volume holds
// (mostFillBlocks), which one stray position can make billions.
Found tooManyFillBlocks(const MeasuredSeries& measured) {
    TooManyFillBlocks facts;
    const SliceRun* largest = nullptr;
    for (const SliceRun& run : measured.runs) {
        if (run.missing == 0) {
            continue;
        }
        facts.fillBlocks += run.missing;
        ++facts.gaps;
        if (largest == nullptr || run.missing > largest->missing) {
            largest = &run;
        }
    }
    const auto& slices = measured.series.slices;
    facts.slices = slices.size();
    facts.mostFillBlocks = mostFillBlocks(facts.slices);
    if (facts.fillBlocks <= facts.mostFillBlocks || largest == nullptr) {
        return std::nullopt;
    }
    facts.largestGap = largest->missing;
    facts.beforeLargest = slices[largest->end - 1]->filePath();
    facts.afterLargest = slices[largest->end]->filePath();
    return SeriesFinding{std::move(facts)};
}

// Runs whose spacing differs from the one before: the steps grew past the spacing there.
Found spacingChanges(const MeasuredSeries& measured) {
    const SliceRuns& runs = measured.runs;
    SpacingChanges facts{runs.front().spacing, runs.front().spacing};
    std::vector<std::filesystem::path> files;
    for (std::size_t k = 1; k < runs.size(); ++k) {
        if (runs[k].spacing != runs[k - 1].spacing) {
            facts.smallest = std::min(facts.smallest, runs[k].spacing);
            facts.largest = std::max(facts.largest, runs[k].spacing);
            files.push_back(measured.series.slices[runs[k].first]->filePath());
        }
    }
    if (files.empty()) {
        return std::nullopt;
    }
    return SeriesFinding{facts, std::move(files)};
}

Found gapsInVolume(const MeasuredSeries& measured) {
    GapsInVolume facts;
    std::vector<std::filesystem::path> files;
    for (const SliceRun& run : measured.runs) {
        if (run.missing != 0) {
            ++facts.gaps;
            facts.absent += run.missing;
            files.push_back(measured.series.slices[run.end]->filePath());
        }
    }
    if (files.empty()) {
        return std::nullopt;
    }
    return SeriesFinding{facts, std::move(files)};
}

constexpr std::array<Found (*)(const MeasuredSeries&), 26> kChecks = {{
    unreadableFiles,
    severalSeries,
    compressed,
    lossyFrames,
    severalFrames,
    uncutMosaic,
    mostlyPadding,
    otherSize,
    shortPixelData,
    repeatedInstances,
    severalSamples,
    noBytesPerSample,
    localizers,
    severalOrientations,
    unplacedSlices,
    notPlaced,
    repeatedPositions,
    orderAgainstPositions,
    sheared,
    readerWarning<DecodeWarning::kImagePosition>,
    readerWarning<DecodeWarning::kPixelSpacing>,
    readerWarning<DecodeWarning::kWindowCenter>,
    readerWarning<DecodeWarning::kWindowWidth>,
    spacingChanges,
    gapsInVolume,
    tooManyFillBlocks,
}};

}  // namespace

SliceSize sliceSizeOf(const SliceFields& slice) {
    return {slice.rows, slice.columns, slice.bytesPerPixel, slice.samplesOfPixel(),
            slice.sliceBytes()};
}

std::vector<SeriesFinding> checkSeries(const MeasuredSeries& measured) {
    std::vector<SeriesFinding> findings;
    for (const auto check : kChecks) {
        if (auto finding = check(measured)) {
            findings.push_back(std::move(*finding));
        }
    }
    return findings;
}

}  // namespace pelorin
