#include "dicom/frame_list.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <tuple>

#include "dicom/mosaic_tiles.h"
#include "dicom/slice_header.h"
#include "dicom/tag_table.h"

namespace pelorin {

namespace {

using Values = FrameGroupValues;

constexpr std::uint32_t kSliceVectorTag = makeTag(0x0054, 0x0080);
constexpr std::uint32_t kFrameTimeTag = makeTag(0x0018, 0x1063);
constexpr std::uint32_t kFrameTimeVectorTag = makeTag(0x0018, 0x1065);

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

// A value that an item of the functional groups gives in place of the header's: the bit that
// says an item gave it, the presence bit of the slice's field, and its member in both.
template <std::uint16_t Given, int Presence, auto Value, auto Field>
struct GroupValue {
    static constexpr std::uint16_t given = Given;
    static constexpr int presence = Presence;
    static constexpr auto value = Value;
    static constexpr auto field = Field;
};

using GroupValues =
    std::tuple<GroupValue<Values::kImagePosition, presence::kImagePosition, &Values::imagePosition,
                          &SliceFields::imagePosition>,
               GroupValue<Values::kImageOrientation, presence::kImageOrientation,
                          &Values::imageOrientation, &SliceFields::imageOrientation>,
               GroupValue<Values::kPixelSpacing, presence::kPixelSpacing, &Values::pixelSpacing,
                          &SliceFields::pixelSpacing>,
               GroupValue<Values::kSliceThickness, presence::kSliceThickness,
                          &Values::sliceThickness, &SliceFields::sliceThickness>,
               GroupValue<Values::kSpacingBetweenSlices, presence::kSpacingBetweenSlices,
                          &Values::spacingBetweenSlices, &SliceFields::spacingBetweenSlices>,
               GroupValue<Values::kRescaleIntercept, presence::kRescaleIntercept,
                          &Values::rescaleIntercept, &SliceFields::rescaleIntercept>,
               GroupValue<Values::kRescaleSlope, presence::kRescaleSlope, &Values::rescaleSlope,
                          &SliceFields::rescaleSlope>>;

// Calls `each` with every row of GroupValues, in its order.
template <class Each>
void forEachGroupValue(Each&& each) {
    std::apply([&](auto... value) { (each(value), ...); }, GroupValues{});
}

// The values the header gives at its top level, as the groups would.
Values headerValues(const SliceHeader& header) {
    Values v;
    forEachGroupValue([&](auto row) {
        using Row = decltype(row);
        v.*Row::value = header.*Row::field;
        if (header.isPresent(Row::presence)) {
            v.present |= Row::given;
        }
    });
    return v;
}

// `over` where it gives a value, else `under`.
Values overlaid(const Values& over, const Values& under) {
    Values v = under;
    const auto pick = [&](std::uint16_t bit, auto member) {
        if (over.has(bit)) {
            v.*member = over.*member;
            v.present |= bit;
        }
    };
    forEachGroupValue([&](auto row) { pick(decltype(row)::given, decltype(row)::value); });
    pick(Values::kFrameContent, &Values::content);
    // The dimensions value by value: a frame's echo beside the shared b-value.
    if (over.has(Values::kDimensions)) {
        v.dimensions = overlaidDimensions(over.dimensions, under.dimensions);
        v.present |= Values::kDimensions;
    }
    return v;
}

std::array<double, 3> normalOf(const std::array<double, 6>& o) {
    return {o[1] * o[5] - o[2] * o[4], o[2] * o[3] - o[0] * o[5], o[0] * o[4] - o[1] * o[3]};
}

// The frames of an uncompressed file of `count` frames, each given `valuesOf(k)`.
template <class ValuesOf>
FrameListing stepFrames(const SliceHeader& header, std::size_t count, const ValuesOf& valuesOf) {
    FrameListing listing;
    const auto addFrame = [&](std::size_t k, std::uint64_t offset, std::uint32_t length) {
        FrameOfFile frame;
        frame.pixelDataOffset = offset;
        frame.pixelDataLength = length;
        frame.rows = header.rows;
        frame.columns = header.columns;
        frame.values = valuesOf(k);
        frame.values.content.frameNumber = static_cast<std::uint32_t>(k + 1);
        frame.given = frame.values.present;
        listing.frames.push_back(frame);
    };
    if (header.isPixelDataEncapsulated) {
        // Compressed frames are fragments of the one value, not offsets in it: each frame keeps
        // the value whole and is found in it by its number when it is decoded. A file does not
        // back more frames than it holds items after its offset table.
        if (count - 1 > header.storedPixelBytes() / 8) {
            listing.unlisted = UnlistedFrames::kFewerStored;
            return listing;
        }
        listing.frames.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            addFrame(k, header.pixelDataOffset, header.pixelDataLength);
        }
        return listing;
    }
    const std::uint64_t frameBytes = header.sliceBytes();
    const std::uint64_t stored = header.storedPixelBytes();
    // Every frame must begin inside the pixel data the file holds: a count the file does not
    // back is no list of frames (and is never taken for the memory of one).
    if (frameBytes == 0 ||
        (count - 1) > (stored - std::min(stored, std::uint64_t{1})) / frameBytes) {
        listing.unlisted = UnlistedFrames::kFewerStored;
        return listing;
    }
    listing.frames.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint64_t from = k * frameBytes;
        addFrame(k, header.pixelDataOffset + from,
                 static_cast<std::uint32_t>(std::min(frameBytes, stored - from)));
    }
    return listing;
}

// A file of several frames and no functional groups: its frames stepped from its Image Position
// as its Frame Increment Pointer says, or none.
FrameListing classicFrames(const SliceHeader& header, std::size_t count) {
    const Values base = headerValues(header);
    const bool isPlaced = base.has(Values::kImagePosition) && base.has(Values::kImageOrientation);
    const std::uint32_t pointer =
        header.isPresent(presence::kFrameIncrementPointer) ? header.frameIncrementPointer : 0;
    const bool isCine = pointer == kFrameTimeTag || pointer == kFrameTimeVectorTag;
    const bool bySliceVector = pointer == kSliceVectorTag && header.sliceVector.size() >= count;
    const double spacing = base.has(Values::kSpacingBetweenSlices) && base.spacingBetweenSlices != 0
                               ? base.spacingBetweenSlices
                           : bySliceVector && base.has(Values::kSliceThickness)
                               ? base.sliceThickness
                               : 0.0;
    if (!isPlaced || (!isCine && spacing == 0.0)) {
        FrameListing listing;
        listing.unlisted = UnlistedFrames::kNoPositions;
        return listing;
    }
    const std::array<double, 3> normal = normalOf(base.imageOrientation);
    return stepFrames(header, count, [&](std::size_t k) {
        Values v = base;
        if (isCine) {
            v.content.temporalPositionIndex = static_cast<std::uint32_t>(k + 1);
            v.content.present |= FrameContent::kTemporalPositionIndex;
            v.present |= Values::kFrameContent;
            return v;
        }
        const double step = (bySliceVector ? static_cast<double>(header.sliceVector[k]) - 1.0
                                           : static_cast<double>(k)) *
                            spacing;
        for (std::size_t i = 0; i < 3; ++i) {
            v.imagePosition[i] += step * normal[i];
        }
        return v;
    });
}

}  // namespace

bool isMosaic(const SliceHeader& header) {
    std::string_view rest = header.imageType;
    while (!rest.empty()) {
        const std::size_t at = rest.find('\\');
        if (trimmed(rest.substr(0, at)) == "MOSAIC") {
            return true;
        }
        rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    }
    return false;
}

FrameListing listFrames(const SliceHeader& header) {
    const std::size_t count =
        header.isPresent(presence::kNumberOfFrames) && header.numberOfFrames > 1
            ? static_cast<std::size_t>(header.numberOfFrames)
            : 1;
    const FunctionalGroups& groups = header.groups;
    const bool hasGroups = groups.hasShared || groups.hasPerFrame;
    FrameListing listing;
    if (count == 1 && isMosaic(header)) {
        const std::string_view creator = trimmed(header.siemensCreator);
        const bool isSiemens = header.isPresent(presence::kSiemensCreator) &&
                               (creator == "SIEMENS MR HEADER" || creator == "SIEMENS CSA HEADER");
        if (!isSiemens || !header.isPresent(presence::kMosaicImages) || header.mosaicImages == 0) {
            listing.unlisted = UnlistedFrames::kMosaicNoCount;
            return listing;
        }
        return mosaicTiles(header, header.mosaicImages);
    }
    if (count == 1 && !hasGroups) {
        return listing;
    }
    if (!hasGroups) {
        return classicFrames(header, count);
    }
    if (groups.hasPerFrame && (groups.perFrame.size() != count || groups.hasExtraItems)) {
        listing.unlisted = UnlistedFrames::kGroupsMismatch;
        return listing;
    }
    const Values base = overlaid(groups.shared, headerValues(header));
    return stepFrames(header, count, [&](std::size_t k) {
        return groups.hasPerFrame ? overlaid(groups.perFrame[k], base) : base;
    });
}

void applyFrame(const FrameOfFile& frame, SliceFields& slice) {
    const Values& v = frame.values;
    slice.pixelDataOffset = frame.pixelDataOffset;
    slice.pixelDataLength = frame.pixelDataLength;
    slice.rows = frame.rows;
    slice.columns = frame.columns;
    FrameFields& fields = slice.framePart.set();
    fields.frame = v.content;
    fields.rowStride = frame.rowStride;
    slice.unlistedFrames = UnlistedFrames::kNone;
    forEachGroupValue([&](auto row) {
        using Row = decltype(row);
        if ((frame.given & Row::given) != 0) {
            slice.*Row::field = v.*Row::value;
            slice.setPresent(Row::presence, true);
        }
    });
    if ((frame.given & Values::kDimensions) != 0) {
        fields.dimensions = overlaidDimensions(v.dimensions, fields.dimensions);
    }
}

}  // namespace pelorin
