/*
 * Puts each kind of finding into English, as a fact and a consequence. findingWords settles the
 * count that picks singular or plural, std::visit calls the overload of Words that takes the
 * finding's facts, and the files are attached last. The overloads only format figures that the
 * facts already hold. A further type in the facts variant needs its own overload here, or the
 * visit does not compile.
 */
#include "job/finding_words.h"

#include <cstdint>

#include "dicom/tag_text.h"
#include "dicom/transfer_syntax.h"
#include "job/file_names_text.h"
#include "job/setting_words.h"
#include "output/volume_descriptor.h"
#include "platform/utf8_text.h"
#include "series/slice_runs.h"

namespace pelorin {

namespace {

// Each finding's words from its facts and the count of the files it names.
struct Words {
    // Set by findingWords: the finding's slices where that is not 0, else the number of files it
    // names. A finding of 12 slices that names 3 files is worded for 12.
    std::size_t count;

    // "N slices hold" / "1 slice holds".
    std::string slicesThat(const char* verbOne, const char* verbMany) const {
        // Only a count of exactly 1 takes verbOne, so 0 reads as a plural.
        return counted(count, "slice", "slices") + " " + (count == 1 ? verbOne : verbMany);
    }

    // The braces here and in the other overloads fill FindingWords in the order of its fields,
    // fact before consequence. Both are strings, so swapping them would still compile.
    FindingWords operator()(const UnreadableFiles&) const {
        return {counted(count, "file", "files") + " of the folder cannot be opened or read",
                count == 1 ? "it is left out of the series" : "they are left out of the series"};
    }

    // Lists the groups in the order given, for example "1.2.3 (number 4, 20 slices), (none) (1
    // slice)". The number is printed only where hasSeriesNumber is set, so a series without one is
    // not shown with a number it never had, and an empty UID becomes "(none)" so that its group
    // stays visible.
    FindingWords operator()(const SeveralSeries& facts) const {
        std::string text = "the folder holds " + std::to_string(facts.groups.size()) +
                           " Series Instance UIDs, whose slices are mixed into one conversion:";
        for (std::size_t i = 0; i < facts.groups.size(); ++i) {
            const SeriesGroup& group = facts.groups[i];
            text += std::string(i == 0 ? " " : ", ") +
                    (group.seriesInstanceUid.empty() ? "(none)" : group.seriesInstanceUid) + " (" +
                    (group.hasSeriesNumber ? "number " + std::to_string(group.seriesNumber) + ", "
                                           : std::string()) +
                    counted(group.sliceCount, "slice", "slices") + ")";
        }
        return {text, "convert one of them with --series NUMBER or --series UID"};
    }

    FindingWords operator()(const CompressedPixelData& facts) const {
        std::string text =
            slicesThat("holds", "hold") + " compressed (encapsulated) pixel data (transfer syntax";
        // The syntaxes are parted by semicolons because syntaxText puts a comma between a UID and
        // its name. The bracket opened above is closed in the return, after the last of them.
        for (std::size_t i = 0; i < facts.transferSyntaxes.size(); ++i) {
            text += (i == 0 ? " " : "; ") + syntaxText(facts.transferSyntaxes[i]);
        }
        return {text + ")",
                "the output holds the compressed bytes, not samples, each block cut or padded "
                "with zeros to the first slice's size"};
    }

    FindingWords operator()(const LossyPixelData&) const {
        return {slicesThat("holds", "hold") +
                    " pixel data of a lossy compression (its transfer syntax, or Lossy Image "
                    "Compression " +
                    tagText(0x0028, 0x2110) + " 01)",
                "the decoded values are not the scanner's originals"};
    }

    // Here the count stands for files and facts.frames for the frames of them all. As one frame of
    // each file is kept, the loss is the difference: 3 files with 30 frames in all lose 27. The
    // subtraction needs frames to be no smaller than the count.
    FindingWords operator()(const SeveralFrames& facts) const {
        return {counted(count, "file holds", "files hold") + " several frames (Number of Frames " +
                    tagText(0x0028, 0x0008) + ", " + std::to_string(facts.frames) +
                    " frames in all)" + reasonsText(facts.unlisted),
                "only the first frame of each file is converted: " +
                    std::to_string(facts.frames - count) + " frames are lost"};
    }

    // Counts mosaics, each of which stays one slice. The reasons go straight after the bracket, as
    // reasonsText begins its text with a blank.
    FindingWords operator()(const UncutMosaic& facts) const {
        return {slicesThat("is a mosaic", "are mosaics") + " (Image Type " +
                    tagText(0x0008, 0x0008) + " MOSAIC)" + reasonsText(facts.unlisted),
                count == 1 ? "it is converted as one image of all its tiles"
                           : "each is converted as one image of all its tiles"};
    }

    // Why files of several images were left one slice each, the reasons joined; a mosaic's
    // worded for one mosaic where the finding counts one.
    std::string reasonsText(const std::vector<UnlistedFrames>& reasons) const {
        // Used by the two mosaic reasons below that speak of the mosaic as "it" or "they"; the
        // other wordings do not depend on the count. An empty list of reasons gives an empty text,
        // so the callers append the result without a test.
        const bool isOne = count == 1;
        std::string text;
        for (const UnlistedFrames why : reasons) {
            text += text.empty() ? " " : ", or ";
            // There is no default case, so a compiler that warns of unhandled enumerators points
            // here when a reason is added.
            switch (why) {
                case UnlistedFrames::kCompressed:
                    text += "of compressed frames";
                    break;
                case UnlistedFrames::kNoPositions:
                    // Names both ways to place the frames: an own item for each frame, or one
                    // position and orientation for the file with a spacing or a vector to step
                    // from frame to frame. The second way needs all its parts, since one position
                    // alone places one frame.
                    text +=
                        "that give no position of each frame (no Per-frame Functional Groups "
                        "Sequence " +
                        tagText(0x5200, 0x9230) + ", and no Image Position (Patient) " +
                        tagText(0x0020, 0x0032) + " and Orientation " + tagText(0x0020, 0x0037) +
                        " with a Spacing Between Slices " + tagText(0x0018, 0x0088) +
                        " or a Slice Vector " + tagText(0x0054, 0x0080) + " to step them by)";
                    break;
                case UnlistedFrames::kGroupsMismatch:
                    text += "whose Per-frame Functional Groups Sequence " +
                            tagText(0x5200, 0x9230) + " does not hold one item per frame";
                    break;
                case UnlistedFrames::kFewerStored:
                    text += "whose pixel data hold fewer frames than that";
                    break;
                case UnlistedFrames::kMosaicNoCount:
                    // A private element has its meaning only under the creator that reserves its
                    // block, here the element (0019,0010) for the elements (0019,10xx). The text
                    // therefore names both tags.
                    text += std::string(isOne ? "that does not say how many images it tiles"
                                              : "that do not say how many images they tile") +
                            " (Number Of Images In Mosaic " + tagText(0x0019, 0x100A) +
                            " of Siemens' private block " + tagText(0x0019, 0x0010) + ")";
                    break;
                case UnlistedFrames::kMosaicTooSmall:
                    text += isOne ? "too small for the number of images it says it tiles"
                                  : "too small for the number of images they say they tile";
                    break;
                case UnlistedFrames::kMosaicCompressed:
                    text +=
                        "whose tiles are compressed, which are cut only where decompressed first";
                    break;
                case UnlistedFrames::kNone:
                    break;
            }
        }
        return text;
    }

    // Speaks of the whole output, so it uses the two byte totals and not the count. The first
    // slice's size is told because it sets the size of every block: a first slice much larger than
    // the rest is what makes the padding outweigh the data.
    FindingWords operator()(const MostlyPadding& facts) const {
        return {"the output would hold more zero padding than pixel data: " +
                    std::to_string(facts.paddingBytes) + " bytes of zeros against " +
                    std::to_string(facts.readBytes) +
                    " bytes read, as every block takes the first slice's size of " +
                    std::to_string(facts.first.bytes) + " bytes (" + sizeText(facts.first) + ")",
                "most of the output is zero bytes"};
    }

    // Whether a slice is cut or padded depends on which side of the first slice's size it falls.
    // With a first slice of 512 x 512 samples of 2 bytes, a block has 524288 bytes, so a 256 x 256
    // slice of 131072 bytes is followed by 393216 zeros, while a larger slice loses its end.
    FindingWords operator()(const OtherSize& facts) const {
        return {slicesThat("differs", "differ") + " in size from the first slice (" +
                    sizeText(facts.first) + ")",
                "every block keeps the first slice's " + std::to_string(facts.first.bytes) +
                    " bytes, so theirs are cut or padded with zeros"};
    }

    FindingWords operator()(const ShortPixelData& facts) const {
        return {slicesThat("holds", "hold") + " fewer pixel data bytes than a block (" +
                    std::to_string(facts.blockBytes) + ")",
                "the rest of each such block is zero bytes"};
    }

    FindingWords operator()(const RepeatedInstances&) const {
        return {slicesThat("repeats", "repeat") + " the SOP Instance UID " +
                    tagText(0x0008, 0x0018) + " of an earlier slice: copies of one image",
                "each copy gets a block of its own"};
    }

    FindingWords operator()(const SeveralSamples& facts) const {
        // Planar Configuration 0 keeps the samples of a pixel together. Another value is worded as
        // plane by plane and printed with its tag, so the reader sees what the file gave.
        const std::string layout = facts.planarConfiguration == 0
                                       ? std::string("pixel by pixel")
                                       : "plane by plane, Planar Configuration " +
                                             tagText(0x0028, 0x0006) + " " +
                                             std::to_string(facts.planarConfiguration);
        const std::string& photometric = facts.photometricInterpretation;
        return {
            slicesThat("has", "have") + " more than one sample per pixel (" +
                std::to_string(facts.samplesPerPixel) + ", " +
                (photometric.empty() ? std::string("no Photometric Interpretation") : photometric) +
                ", " + layout + ")",
            "every block holds all samples as stored, which the .vif descriptor does not tell"};
    }

    // Blocks take the first slice's size, so a sample size of 0 there empties them all, whatever
    // the later slices hold.
    FindingWords operator()(const NoBytesPerSample& facts) const {
        return {"the first slice has 0 bytes per sample (Bits Allocated " +
                    std::to_string(facts.bitsAllocated) + ")",
                "every output block is empty"};
    }

    // A step leads from one slice to the next in Instance Number order. Its total is printed from
    // facts.steps and not as the sum of rising and falling. isRising tells the direction taken as
    // the series' own, and the steps the other way are the ones never treated as gaps.
    FindingWords operator()(const OrderAgainstPositions& facts) const {
        return {"the Instance Number order disagrees with the slice positions: they rise at " +
                    std::to_string(facts.rising) + " and fall at " + std::to_string(facts.falling) +
                    " of " + std::to_string(facts.steps) + " steps",
                std::string("steps against the series' direction (") +
                    (facts.isRising ? "rising" : "falling") +
                    ") are never gaps, and --order position orders the slices by position"};
    }

    // The slices are not shifted or resampled to undo the lean, so the angle in the fact is also
    // the shear of the volume. pitchText formats it in the same way as the spacings in
    // millimetres.
    FindingWords operator()(const ShearedStack& facts) const {
        return {"the slice positions do not lie along the slice normal but lean from it by " +
                    pitchText(facts.tiltDegrees) + " degrees (a tilted gantry)",
                "the slices are stacked as stored, so the volume is sheared by that angle"};
    }

    FindingWords operator()(const ReaderWarning& facts) const {
        const DecodeWarningFacts& warning = decodeWarningFacts(facts.warning);
        const std::string what = "fewer than " + std::to_string(warning.valuesNeeded) +
                                 " values in " + warning.attribute + " " +
                                 tagText(warning.group, warning.element);
        // The verb follows the total and not the count, while the noun stays plural: "1 of 20
        // slices have", "1 of 1 slices has".
        FindingWords words{std::to_string(count) + " of " + std::to_string(facts.slices) +
                               " slices " + (facts.slices == 1 ? "has " : "have ") + what,
                           "it is not read"};
        // Carries its own ending because warningLines adds no consequence to the line of a single
        // file.
        words.perSlice = what + "; it is not read";
        return words;
    }

    // A single gap is named at once by the files on either side of it. Several gaps are first
    // given by number, and the largest is named at the end with its share of the blocks, as in
    // "the 3 gaps would take 5000 fill blocks, more than ..., 4990 of them between a.dcm and
    // b.dcm".
    FindingWords operator()(const TooManyFillBlocks& facts) const {
        const std::string between =
            "between " + fileName(facts.beforeLargest) + " and " + fileName(facts.afterLargest);
        std::string fact =
            facts.gaps == 1 ? "the gap " + between : "the " + std::to_string(facts.gaps) + " gaps";
        fact += " would take " + std::to_string(facts.fillBlocks) + " fill blocks, more than ";
        // Two limits can apply, a fixed one and one that grows with the slices, and comparing
        // mostFillBlocks with the fixed one finds which to explain. Where both come to the same
        // number, the fixed one is told.
        fact += facts.mostFillBlocks == kMostFillBlocks
                    ? "the " + std::to_string(kMostFillBlocks) + " a filled volume may hold"
                    : std::to_string(kFillBlocksPerSlice) + " times the " +
                          counted(facts.slices, "slice", "slices");
        if (facts.gaps > 1) {
            fact += ", " + std::to_string(facts.largestGap) + " of them " + between;
        }
        return {fact, "a conversion in mode filled refuses this, even with --as-stored"};
    }

    // The fact stops at "growing at" on purpose: factWithFiles continues it with the files, as in
    // "growing at: a.dcm, b.dcm". Such a finding needs its files to read as a sentence.
    FindingWords operator()(const SpacingChanges& facts) const {
        return {"the slice spacing varies from " + pitchText(facts.smallest) + " to " +
                    pitchText(facts.largest) + " mm, growing at",
                "mode runs starts a new run at each such slice, and mode filled puts no fill "
                "block before it"};
    }

    // Gaps and absent slices are counted apart, since one gap can lack several slices, and the
    // verb follows the gaps: "1 gap (4 absent slices) lies before". The files that factWithFiles
    // adds finish the sentence.
    FindingWords operator()(const GapsInVolume& facts) const {
        return {counted(facts.gaps, "gap", "gaps") + " (" +
                    counted(facts.absent, "absent slice", "absent slices") +
                    (facts.gaps == 1 ? ") lies before" : ") lie before"),
                "mode volume stacks the slices without room for them, so the headers place "
                "every slice after a gap too near; --mode filled fills the gaps and --mode runs "
                "writes one volume per run"};
    }

    FindingWords operator()(const SeveralOrientations& facts) const {
        return {"the slices lie in " + std::to_string(facts.orientations) +
                    " different orientations (a localizer or a radial series), so they are no "
                    "volume",
                "they are stacked as stored"};
    }

    // For a series in which only some slices lack a position or orientation. Where no slice has
    // both, NotPlaced is the finding, which refuses nothing, while this one does in the modes that
    // write volumes.
    FindingWords operator()(const UnplacedSlices&) const {
        return {slicesThat("has", "have") + " no Image Position " + tagText(0x0020, 0x0032) +
                    " or no usable Image Orientation " + tagText(0x0020, 0x0037) +
                    " where the others have both, so the slices are no volume",
                count == 1 ? "it is stacked as stored" : "they are stacked as stored"};
    }

    FindingWords operator()(const NotPlaced&) const {
        return {"no slice has both an Image Position " + tagText(0x0020, 0x0032) +
                    " and a usable Image Orientation " + tagText(0x0020, 0x0037),
                "the volume is not placed, and its headers give its spacings only"};
    }

    // With 30 positions covered 5 times, the text promises 5 volumes of 30 slices, named _1 to _5.
    // The positions serve as the slice count of each volume.
    FindingWords operator()(const RepeatedPositions& facts) const {
        return {"the slices cover " + counted(facts.positions, "position", "positions") + " " +
                    std::to_string(facts.volumes) +
                    " times (repeated volumes: time points, "
                    "diffusion directions, echoes)",
                "modes volume, filled and runs write " + std::to_string(facts.volumes) +
                    " volumes of " + counted(facts.positions, "slice", "slices") + ", _1 to _" +
                    std::to_string(facts.volumes) + " after the output name"};
    }

    FindingWords operator()(const LeftOutSlices& facts) const {
        std::string kinds;
        // The index k means the same image kind in slicesOfKind and in imageKindWords, so both
        // must keep one order. Kinds with no slices are passed over, which keeps entries of 0 out
        // of the bracket.
        for (std::size_t k = 0; k < facts.slicesOfKind.size(); ++k) {
            if (facts.slicesOfKind[k] != 0) {
                kinds +=
                    (kinds.empty() ? "" : ", ") +
                    counted(facts.slicesOfKind[k], imageKindWords(k).one, imageKindWords(k).many);
            }
        }
        const std::string by = "by --skip " + skipWordsOf(facts.skipped) + " (" + kinds + ")";
        // Losing every slice leaves no series to convert, so it gets a wording of its own, with
        // "the one slice" where "all 1 slices" would read badly.
        if (facts.isAll) {
            return {(count == 1 ? "the one slice is left out "
                                : "all " + std::to_string(count) + " slices are left out ") +
                        by,
                    "nothing is left to convert"};
        }
        return {slicesThat("is", "are") + " left out " + by,
                count == 1 ? "it is not converted" : "they are not converted"};
    }

    FindingWords operator()(const LocalizersInStack&) const {
        return {slicesThat("is a localizer", "are localizers") + " (Image Type " +
                    tagText(0x0008, 0x0008) + " LOCALIZER) among slices that are not",
                std::string(count == 1 ? "it is" : "they are") +
                    " converted with them; --skip localizer leaves localizers out"};
    }

    // Gives the bare name, since the overloads are not handed namesBelow: files of the same name
    // in different folders look alike in this text.
    static std::string fileName(const std::filesystem::path& file) {
        return utf8Text(file.filename().native());
    }

    // "512 x 512, 2 bytes per sample, 1 sample per pixel"
    static std::string sizeText(const SliceSize& size) {
        // Rows come first, so "512 x 256" is 512 high and 256 wide. The size in niftiObstacle's
        // text has the columns first.
        return std::to_string(size.rows) + " x " + std::to_string(size.columns) + ", " +
               counted(size.bytesPerSample, "byte", "bytes") + " per sample, " +
               counted(size.samplesPerPixel, "sample", "samples") + " per pixel";
    }

    // "1.2.840.10008.1.2.4.70, JPEG Lossless, First-Order Prediction"
    static std::string syntaxText(const std::string& uid) {
        if (uid.empty()) {
            return "none given";
        }
        // A UID that the table does not know is shown by itself, so the user can still look it up.
        const TransferSyntax* syntax = findTransferSyntax(uid);
        return syntax != nullptr ? uid + ", " + std::string(syntax->name) : uid;
    }
};

}  // namespace

FindingWords findingWords(const SeriesFinding& finding) {
    // A finding whose slices are 0 is counted by its files; one with neither is worded with 0,
    // which matters only to the overloads that use the count.
    FindingWords words = std::visit(
        Words{finding.slices != 0 ? finding.slices : finding.files.size()}, finding.facts);
    // Set after the visit for every kind, so files filled in by an overload would be overwritten.
    words.files = finding.files;
    return words;
}

}  // namespace pelorin
