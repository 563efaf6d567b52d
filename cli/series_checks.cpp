/*
 * Looks over a series before its conversion and words what the user should know about the output:
 * files left out, slices cut or padded, copies, odd orders and attributes not read. Each check
 * takes the series and returns a finding or nothing, and checkSeries runs them in table order,
 * adding the advice of the check's row. Many checks go through ifAny, which gathers the files of
 * the slices that pass a test and has a callback word the fact. Several measure against the first
 * slice, whose size every output block takes, so the series must hold at least one slice.
 */
#include "cli/series_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/name_list.h"
#include "cli/tag_text.h"
#include "dicom/transfer_syntax.h"
#include "output/volume_descriptor.h"
#include "series/series_selection.h"
#include "series/slice_geometry.h"
#include "series/slice_runs.h"

namespace pelorin::cli {

namespace {

using Warning = Finding;
using SliceTest = std::function<bool(const SliceFields&)>;

// The series must not be empty: nothing here tests for it, and the checks that call this do not
// either.
const SliceFields& firstOf(const DicomSeries& series) {
    return *series.slices.front();
}

// As the .vif writes its pitches; a negative zero is written as 0.
std::string number(double value) {
    // Adding 0.0 turns -0.0 into +0.0 and changes no other value.
    return formatPitch(value + 0.0);
}

// The files of the slices that pass `test`, in series order.
std::vector<std::filesystem::path> filesWhere(const DicomSeries& series, const SliceTest& test) {
    std::vector<std::filesystem::path> files;
    // The test is called exactly once for each slice, in series order. The check for duplicates
    // counts its calls and depends on this.
    for (const auto& slice : series.slices) {
        if (test(*slice)) {
            files.push_back(slice->filePath());
        }
    }
    return files;
}

// A finding of the slices that pass `test`, whose fact `describe` words from their count.
Warning ifAny(const DicomSeries& series, const SliceTest& test,
              const std::function<SeriesFinding(std::size_t count)>& describe) {
    // `describe` is called only when at least one slice passed, so it can count on a number of 1
    // or more. The files are attached afterwards, so the callbacks need not set them.
    auto files = filesWhere(series, test);
    if (files.empty()) {
        return std::nullopt;
    }
    SeriesFinding finding = describe(files.size());
    finding.files = std::move(files);
    return finding;
}

// "N slices hold" / "1 slice holds".
std::string slicesThat(std::size_t count, const char* verbOne, const char* verbMany) {
    return counted(count, "slice", "slices") + " " + (count == 1 ? verbOne : verbMany);
}

// "512 x 512, 2 bytes per sample, 1 sample per pixel"
std::string sizeOf(const SliceFields& slice) {
    return std::to_string(slice.rows) + " x " + std::to_string(slice.columns) + ", " +
           counted(slice.bytesPerPixel, "byte", "bytes") + " per sample, " +
           counted(slice.samplesOfPixel(), "sample", "samples") + " per pixel";
}

// Files of the folder that cannot be read (no permission, or gone since the listing): slices of
// the series, for all anyone knows.
Warning unreadableFiles(const DicomSeries& series, const SliceRuns&) {
    std::vector<std::filesystem::path> files;
    for (const SkippedEntry& entry : series.skipped) {
        // Entries skipped for another reason do not count here; only a file that could not be
        // opened might have been a slice.
        if (entry.reason.kind == ReadFailureKind::kCannotOpen) {
            files.push_back(entry.path);
        }
    }
    if (files.empty()) {
        return std::nullopt;
    }
    const bool isOne = files.size() == 1;
    SeriesFinding finding(
        counted(files.size(), "file", "files") + " of the folder cannot be opened or read",
        isOne ? "it is left out of the series" : "they are left out of the series");
    finding.files = std::move(files);
    return finding;
}

Warning severalSeries(const DicomSeries& series, const SliceRuns&) {
    const auto groups = findSeriesGroups(series);
    // One group, or none, is the normal case. Otherwise each group is listed with its UID, its
    // number where it has one, and its slice count, as in "(none) (number 4, 120 slices)" for
    // slices without a UID.
    if (groups.size() < 2) {
        return std::nullopt;
    }
    std::string text = "the folder holds " + std::to_string(groups.size()) +
                       " Series Instance UIDs, whose slices are mixed into one conversion:";
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const SeriesGroup& group = groups[i];
        text += std::string(i == 0 ? " " : ", ") +
                (group.seriesInstanceUid.empty() ? "(none)" : group.seriesInstanceUid) + " (" +
                (group.hasSeriesNumber ? "number " + std::to_string(group.seriesNumber) + ", "
                                       : std::string()) +
                counted(group.sliceCount, "slice", "slices") + ")";
    }
    return SeriesFinding(text, "convert one of them with --series NUMBER or --series UID");
}

// "1.2.840.10008.1.2.4.70, JPEG Lossless, First-Order Prediction"
std::string syntaxText(const std::string& uid) {
    const std::string bare = withoutPadding(uid);
    if (bare.empty()) {
        return "none given";
    }
    const TransferSyntax* syntax = findTransferSyntax(bare);
    // A UID that the table of transfer syntaxes does not know is shown bare, without a name.
    return syntax != nullptr ? bare + ", " + std::string(syntax->name) : bare;
}

Warning compressed(const DicomSeries& series, const SliceRuns&) {
    // The different syntaxes, each once, in the order they first appear. Comparing the finished
    // texts is enough, as they are only there to be printed.
    std::vector<std::string> syntaxes;
    for (const auto& slice : series.slices) {
        if (!slice->isPixelDataEncapsulated) {
            continue;
        }
        std::string text = syntaxText(slice->transferSyntaxUidText());
        if (std::find(syntaxes.begin(), syntaxes.end(), text) == syntaxes.end()) {
            syntaxes.push_back(std::move(text));
        }
    }
    return ifAny(
        series, [](const SliceFields& s) { return s.isPixelDataEncapsulated; },
        [&](std::size_t count) {
            std::string text = slicesThat(count, "holds", "hold") +
                               " compressed (encapsulated) pixel data (transfer syntax";
            for (std::size_t i = 0; i < syntaxes.size(); ++i) {
                text += (i == 0 ? " " : "; ") + syntaxes[i];
            }
            return SeriesFinding(text + ")",
                                 "the output holds the compressed bytes, not samples, each "
                                 "block cut or padded with zeros to the first slice's size");
        });
}

Warning multiFrame(const DicomSeries& series, const SliceRuns&) {
    const auto isMultiFrame = [](const SliceFields& s) {
        // The value counts only where the attribute is present. Being above 1, it also survives
        // the cast to unsigned below unchanged.
        return s.isPresent(presence::kNumberOfFrames) && s.numberOfFrames > 1;
    };
    // Summed with the same test that ifAny counts files by, so the two numbers belong together:
    // files of 10 and 5 frames give 15 frames in all, of which 2 are converted and 15 - 2 = 13 are
    // lost. As each counted file has at least 2 frames, the subtraction cannot go below zero.
    std::uint64_t frames = 0;
    for (const auto& slice : series.slices) {
        if (isMultiFrame(*slice)) {
            frames += static_cast<std::uint64_t>(slice->numberOfFrames);
        }
    }
    return ifAny(series, isMultiFrame, [&](std::size_t count) {
        return SeriesFinding(
            counted(count, "file holds", "files hold") + " several frames (Number of Frames " +
                tagText(0x0028, 0x0008) + ", " + std::to_string(frames) + " frames in all)",
            "only the first frame of each file is converted: " + std::to_string(frames - count) +
                " frames are lost");
    });
}

// All the blocks of the series' slices (fill blocks are none of them): how many of their bytes
// a conversion reads from the files, and how many are zero bytes because the files fall short.
Warning mostlyPadding(const DicomSeries& series, const SliceRuns&) {
    const std::uint64_t blockBytes = firstOf(series).sliceBytes();
    std::uint64_t read = 0;
    std::uint64_t total = 0;
    for (const auto& slice : series.slices) {
        // Bytes beyond the block are cut off, so a longer slice counts for one block at most and
        // cannot make up for a short one. This also keeps `read` from exceeding `total`.
        read += std::min(slice->storedPixelBytes(), blockBytes);
        total += blockBytes;
    }
    const std::uint64_t padding = total - read;
    // With blocks of 100 bytes and slices that store 100, 20 and 10, 130 bytes are read and 170
    // are padding, which gives a finding. Equal amounts give none, and neither do blocks of 0
    // bytes, where both sums are 0.
    if (padding <= read) {
        return std::nullopt;
    }
    SeriesFinding finding(
        "the output would hold more zero padding than pixel data: " + std::to_string(padding) +
            " bytes of zeros against " + std::to_string(read) +
            " bytes read, as every block takes the first slice's size of " +
            std::to_string(blockBytes) + " bytes (" + sizeOf(firstOf(series)) + ")",
        "most of the output is zero bytes");
    // Only the first slice is named, since its size is what makes the blocks too large for the
    // others.
    finding.files = {firstOf(series).filePath()};
    return finding;
}

Warning otherSize(const DicomSeries& series, const SliceRuns&) {
    const SliceFields& first = firstOf(series);
    return ifAny(
        series,
        [&](const SliceFields& s) {
            // Compared field by field and not by the byte count, so a slice of 256 x 512 differs
            // from a first slice of 512 x 256 though both fill the same number of bytes. The first
            // slice equals itself and is never counted.
            return s.rows != first.rows || s.columns != first.columns ||
                   s.bytesPerPixel != first.bytesPerPixel ||
                   s.samplesOfPixel() != first.samplesOfPixel();
        },
        [&](std::size_t count) {
            return SeriesFinding(slicesThat(count, "differs", "differ") +
                                     " in size from the first slice (" + sizeOf(first) + ")",
                                 "every block keeps the first slice's " +
                                     std::to_string(first.sliceBytes()) +
                                     " bytes, so theirs are cut or padded with zeros");
        });
}

Warning shortPixelData(const DicomSeries& series, const SliceRuns&) {
    const std::uint64_t blockBytes = firstOf(series).sliceBytes();
    return ifAny(
        series,
        [&](const SliceFields& s) {
            // Compressed slices are left out: their stored length is that of the compressed data
            // and says nothing about missing samples. The check for compressed data reports them
            // instead.
            return !s.isPixelDataEncapsulated && s.storedPixelBytes() < blockBytes;
        },
        [&](std::size_t count) {
            return SeriesFinding(slicesThat(count, "holds", "hold") +
                                     " fewer pixel data bytes than a block (" +
                                     std::to_string(blockBytes) + ")",
                                 "the rest of each such block is zero bytes");
        });
}

// The slices whose SOP Instance UID key an earlier slice has, by place: the keys' hashes with
// their places sorted (equal keys then lie together, in series order), 16 bytes a slice.
std::vector<bool> repeatedKeys(const DicomSeries& series) {
    struct Keyed {
        std::uint64_t hash;
        std::uint32_t place;
    };
    // Looks the key up by place whenever it is needed; keeping a view of it in each entry would
    // double the entry's size.
    const auto keyOf = [&](const Keyed& k) { return series.slices[k.place]->sopInstanceUidKey(); };
    std::vector<Keyed> keyed;
    keyed.reserve(series.slices.size());
    for (std::size_t i = 0; i < series.slices.size(); ++i) {
        const std::string_view key = series.slices[i]->sopInstanceUidKey();
        // Slices without a key are left out, or all of them would pass for copies of one another.
        if (!key.empty()) {
            keyed.push_back({std::hash<std::string_view>{}(key), static_cast<std::uint32_t>(i)});
        }
    }
    // The hash comes first, so the texts are compared only where hashes are equal. The text comes
    // next, so that two different keys with one hash do not mix and equal keys stay neighbours.
    // The place comes last, so that the earliest slice leads its group and sort, which is not
    // stable, still gives one fixed order.
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.hash != b.hash) {
            return a.hash < b.hash;
        }
        const int order = keyOf(a).compare(keyOf(b));
        return order != 0 ? order < 0 : a.place < b.place;
    });
    std::vector<bool> repeated(series.slices.size());
    for (std::size_t i = 1; i < keyed.size(); ++i) {
        // Looking at the neighbour before is enough after the sort. For keys A, B, A, A the
        // entries of A stand as places 0, 2, 3, so 2 and 3 are marked, while 0, the first of its
        // group, is not.
        if (keyed[i].hash == keyed[i - 1].hash && keyOf(keyed[i]) == keyOf(keyed[i - 1])) {
            repeated[keyed[i].place] = true;
        }
    }
    return repeated;
}

Warning duplicates(const DicomSeries& series, const SliceRuns&) {
    const std::vector<bool> repeated = repeatedKeys(series);
    std::size_t place = 0;
    // The test ignores the slice it is given and reads the next mark instead. The counter is
    // captured by reference and so carries on from call to call; a second pass over the slices
    // would run beyond the end of `repeated`.
    return ifAny(
        series, [&](const SliceFields&) { return repeated[place++]; },  // each once, in order
        [](std::size_t count) {
            return SeriesFinding(slicesThat(count, "repeats", "repeat") + " the SOP Instance UID " +
                                     tagText(0x0008, 0x0018) +
                                     " of an earlier slice: copies of one image",
                                 "each copy gets a block of its own");
        });
}

Warning severalSamples(const DicomSeries& series, const SliceRuns&) {
    const auto isColour = [](const SliceFields& s) { return s.samplesOfPixel() > 1; };
    // The samples, photometric text and layout in the message are those of the first colour slice,
    // while the count covers every slice with more than one sample. The early return is needed
    // before the iterator is dereferenced.
    const auto first = std::find_if(series.slices.begin(), series.slices.end(),
                                    [&](const auto& s) { return isColour(*s); });
    if (first == series.slices.end()) {
        return std::nullopt;
    }
    const SliceFields& colour = **first;
    const std::string photometric = withoutPadding(colour.photometricInterpretationText());
    const std::string layout = colour.planarConfiguration == 0
                                   ? std::string("pixel by pixel")
                                   : "plane by plane, Planar Configuration " +
                                         tagText(0x0028, 0x0006) + " " +
                                         std::to_string(colour.planarConfiguration);
    return ifAny(series, isColour, [&](std::size_t count) {
        return SeriesFinding(
            slicesThat(count, "has", "have") + " more than one sample per pixel (" +
                std::to_string(colour.samplesOfPixel()) + ", " +
                (photometric.empty() ? std::string("no Photometric Interpretation") : photometric) +
                ", " + layout + ")",
            "every block holds all samples as stored, which the .vif descriptor does not tell");
    });
}

Warning noBytesPerPixel(const DicomSeries& series, const SliceRuns&) {
    // Only the first slice matters here, as its size decides that of every block.
    if (firstOf(series).bytesPerPixel != 0) {
        return std::nullopt;
    }
    return SeriesFinding("the first slice has 0 bytes per sample (Bits Allocated " +
                             std::to_string(firstOf(series).bitsAllocated) + ")",
                         "every output block is empty");
}

// Positions that go both ways along the slice order: the Instance Numbers do not follow the
// slices' places (ordered by position, the steps all go one way).
Warning orderAgainstPositions(const DicomSeries& series, const SliceRuns&) {
    const SeriesGeometry geometry = seriesGeometry(series);
    const auto& p = geometry.positions;
    std::size_t rising = 0;
    std::size_t falling = 0;
    // Written as i + 1 < size, so that an empty list of positions does not wrap round. Equal
    // neighbours count as neither rising nor falling: positions 0, 5, 10, 7 rise at 2 and fall at
    // 1 of 3 steps.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        rising += p[i + 1] > p[i] ? 1 : 0;
        falling += p[i + 1] < p[i] ? 1 : 0;
    }
    // Steps that all go one way, up or down, are in order. Past this point there are at least two
    // steps, so the size minus 1 below cannot wrap.
    if (rising == 0 || falling == 0) {
        return std::nullopt;
    }
    return SeriesFinding(
        "the Instance Number order disagrees with the slice positions: they rise at " +
            std::to_string(rising) + " and fall at " + std::to_string(falling) + " of " +
            std::to_string(p.size() - 1) + " steps",
        std::string("steps against the series' direction (") +
            (geometry.isRising ? "rising" : "falling") +
            ") are never gaps, and --order position orders the slices by position");
}

Warning sheared(const DicomSeries& series, const SliceRuns&) {
    const SeriesGeometry geometry = seriesGeometry(series);
    // How much lean counts as a shear is decided by the geometry, not here. The finding concerns
    // the series as a whole and names no files.
    if (!geometry.isSheared()) {
        return std::nullopt;
    }
    return SeriesFinding(
        "the slice positions do not lie along the slice normal but lean from it "
        "by " +
            number(geometry.tiltDegrees) + " degrees (a tilted gantry)",
        "the slices are stacked as stored, so the volume is sheared by that "
        "angle");
}

// The attributes of the reader's warnings that no conversion reads: a scanner that stores one
// window value, as most do, is nothing to warn of unless asked.
constexpr bool isUnusedAttribute(DecodeWarning warning) {
    return warning == DecodeWarning::kWindowCenter || warning == DecodeWarning::kWindowWidth;
}

// The slices for whose files the reader counted `warning`: a multi-valued attribute of too few
// values, which it did not read.
template <DecodeWarning warning>
Warning readerWarning(const DicomSeries& series, const SliceRuns&) {
    // The warning is a template parameter, so each instance has the same signature as the other
    // checks and can stand in a table row of its own. The attribute's name, tag and number of
    // values needed come from the facts about that warning.
    const DecodeWarningFacts& facts = decodeWarningFacts(warning);
    const std::string what = "fewer than " + std::to_string(facts.valuesNeeded) + " values in " +
                             facts.attribute + " " + tagText(facts.group, facts.element);
    return ifAny(
        series,
        [](const SliceFields& s) {
            return s.decodeWarnings[static_cast<std::size_t>(warning)] > 0;
        },
        [&](std::size_t count) {
            // The count is set against the whole series, and the verb follows the total: "3 of 20
            // slices have". The text for a single slice, set below, therefore leaves the numbers
            // out.
            SeriesFinding finding(std::to_string(count) + " of " +
                                      std::to_string(series.slices.size()) + " slices " +
                                      (series.slices.size() == 1 ? "has " : "have ") + what,
                                  "it is not read");
            finding.perSlice = what + "; it is not read";
            finding.isVerboseOnly = isUnusedAttribute(warning);
            return finding;
        });
}

// Advice that goes with a finding through its table row. Each text gives a remedy first and then
// --as-stored, which converts the series all the same.
constexpr const char* kDecompress =
    "decompress the files first with a DICOM toolkit (for example dcmdjpeg, dcmdrle or dcmdjpls "
    "of DCMTK, or gdcmconv --raw of GDCM), or give --as-stored to copy the compressed bytes as "
    "they are";
constexpr const char* kSplitFrames =
    "split the frames into single-frame files first with a DICOM toolkit, or give --as-stored to "
    "convert the first frame of each file";
constexpr const char* kCheckFirstSlice =
    "check that the first slice belongs to the series (--info lists the series and their sizes; "
    "--series chooses one), or give --as-stored to write it all the same";

// The order of the rows is the order of the findings. A row with a second entry carries advice for
// a refusal. The array's size must be changed along with the rows: one row too many does not
// compile, and one too few leaves an empty row at the end that checkSeries would still call.
constexpr std::array<SeriesCheck, 16> kChecks = {{
    {unreadableFiles},
    {severalSeries},
    {compressed, kDecompress},
    {multiFrame, kSplitFrames},
    {mostlyPadding, kCheckFirstSlice},
    {otherSize},
    {shortPixelData},
    {duplicates},
    {severalSamples},
    {noBytesPerPixel},
    {orderAgainstPositions},
    {sheared},
    {readerWarning<DecodeWarning::kImagePosition>},
    {readerWarning<DecodeWarning::kPixelSpacing>},
    {readerWarning<DecodeWarning::kWindowCenter>},
    {readerWarning<DecodeWarning::kWindowWidth>},
}};

}  // namespace

// Every check runs, whatever the earlier ones found, so one series can give several findings, for
// example both a different size and too few bytes for the same slice. An empty result means that
// no check had anything to tell.
std::vector<CheckedFinding> checkSeries(const DicomSeries& series, const SliceRuns& runs) {
    std::vector<CheckedFinding> findings;
    for (const SeriesCheck& check : kChecks) {
        if (auto finding = check.find(series, runs)) {
            findings.push_back({std::move(*finding), check.refusalAdvice});
        }
    }
    return findings;
}

}  // namespace pelorin::cli
