/*
 * Decides which findings a conversion hears and which of them stop it. checkedFindings filters the
 * findings by mode and attaches advice, mostly from refusalAdviceOf; a finding that ends up
 * without advice is a warning.
 */
#include "job/refusal_policy.h"

#include <type_traits>

namespace pelorin {

namespace {

// These texts follow "; " in refusalText, so they start in lower case and have no full stop. As
// literals they outlive each CheckedFinding that points to them.
constexpr const char* kDecompress =
    "decompress the files first with a DICOM toolkit (for example dcmdjpeg, dcmdrle or dcmdjpls "
    "of DCMTK, or gdcmconv --raw of GDCM), or give --as-stored to copy the compressed bytes as "
    "they are";
constexpr const char* kSplitFrames =
    "split the frames into single-frame files first with a DICOM toolkit, or give --as-stored to "
    "convert the first frame of each file";
constexpr const char* kCutMosaics =
    "give --as-stored to convert each mosaic as one image of all its tiles";
constexpr const char* kCheckFirstSlice =
    "check that the first slice belongs to the series (--info lists the series and their sizes; "
    "--series chooses one), or give --as-stored to write it all the same";
constexpr const char* kNoVolume =
    "convert them with --mode raw, one file a slice, or give --as-stored to stack them as "
    "stored";
constexpr const char* kOtherModes =
    "convert it with --mode volume or --mode runs, which take no fill blocks";

template <typename Facts>
bool holds(const SeriesFinding& finding) {
    return std::holds_alternative<Facts>(finding.facts);
}

}  // namespace

const char* refusalAdviceOf(const SeriesFinding& finding) {
    if (holds<CompressedPixelData>(finding)) {
        return kDecompress;
    }
    if (holds<SeveralFrames>(finding)) {
        return kSplitFrames;
    }
    if (holds<UncutMosaic>(finding)) {
        return kCutMosaics;
    }
    if (holds<MostlyPadding>(finding)) {
        return kCheckFirstSlice;
    }
    if (holds<SeveralOrientations>(finding) || holds<UnplacedSlices>(finding)) {
        return kNoVolume;
    }
    return nullptr;
}

// Keeps the order of the findings and drops those that do not concern the mode.
std::vector<CheckedFinding> checkedFindings(const std::vector<SeriesFinding>& findings,
                                            ConversionMode mode, bool asStored) {
    std::vector<CheckedFinding> checked;
    for (const SeriesFinding& finding : findings) {
        if (holds<TooManyFillBlocks>(finding)) {
            if (mode == kFilledVolume) {
                // asStored is not looked at here, so the advice stays and the refusal holds with
                // it.
                checked.push_back({finding, kOtherModes, true});
            }
        } else if (holds<GapsInVolume>(finding)) {
            if (mode == kSingleVolume) {
                // With the advice left null this is a warning, whatever asStored says.
                checked.push_back({finding});
            }
        } else if (holds<SeveralOrientations>(finding) || holds<UnplacedSlices>(finding) ||
                   holds<NotPlaced>(finding) || holds<RepeatedPositions>(finding)) {
            // Of volumes only: mode raw writes each slice as a file of its own.
            if (mode != kMultiRaw) {
                // refusalAdviceOf has no advice for NotPlaced and RepeatedPositions, so those two
                // stay warnings. The other two refuse unless asStored clears their advice.
                checked.push_back({finding, asStored ? nullptr : refusalAdviceOf(finding)});
            }
        } else {
            // Kinds not named above are heard in every mode. A new kind lands here as a warning
            // until refusalAdviceOf gives it advice.
            checked.push_back({finding, asStored ? nullptr : refusalAdviceOf(finding)});
        }
    }
    return checked;
}

}  // namespace pelorin
