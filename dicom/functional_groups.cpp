#include "dicom/functional_groups.h"

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>

#include "dicom/dicom_parser.h"
#include "dicom/dimension_values.h"
#include "dicom/element_encoding.h"
#include "dicom/little_endian.h"
#include "dicom/number_text.h"
#include "dicom/slice_header.h"
#include "dicom/tag_table.h"
#include "dicom/value_decoders.h"

namespace pelorin {

namespace {

using Kind = ReadFailureKind;
using Values = FrameGroupValues;

constexpr std::uint32_t kSharedGroups = makeTag(0x5200, 0x9229);
constexpr std::uint32_t kPerFrameGroups = makeTag(0x5200, 0x9230);
constexpr std::uint32_t kPlanePosition = makeTag(0x0020, 0x9113);
constexpr std::uint32_t kPlaneOrientation = makeTag(0x0020, 0x9116);
constexpr std::uint32_t kPixelMeasures = makeTag(0x0028, 0x9110);
constexpr std::uint32_t kPixelValueTransformation = makeTag(0x0028, 0x9145);
constexpr std::uint32_t kFrameContent = makeTag(0x0020, 0x9111);
constexpr std::uint32_t kMrDiffusion = makeTag(0x0018, 0x9117);
constexpr std::uint32_t kCardiacSynchronization = makeTag(0x0018, 0x9118);
constexpr std::uint32_t kGradientDirection = makeTag(0x0018, 0x9076);

// Where a value ends: the end of what holds it, or none for an undefined length (its delimiter
// ends it).
using End = std::optional<std::uint64_t>;

// The end of a value of `length` at the stream's position, inside `outer`.
End endOf(const ElementStream& stream, const ElementHeader& header, const End& outer) {
    if (header.length == kUndefinedLength) {
        return std::nullopt;
    }
    const std::uint64_t limit = outer ? *outer : stream.size();
    if (stream.position() > limit || header.length > limit - stream.position()) {
        failElement(Kind::kLengthPastEnd, header.offset);
    }
    return stream.position() + header.length;
}

// Whether the content of a value that ends at `end` goes on: a defined end not yet reached, or,
// for an undefined one, anything before the delimiter (the end of the file fails here).
bool goesOn(const ElementStream& stream, const End& end) {
    if (end) {
        return stream.position() < *end;
    }
    if (stream.isAtEnd()) {
        failAtEnd(Kind::kTruncated, stream.position());
    }
    return true;
}

// The items of a sequence whose header was read, each handed to `onItem` with its end; the
// stream ends past the sequence.
void forEachItem(ElementStream& stream, const ElementHeader& sequence, const End& outer, int depth,
                 const std::function<void(const End&)>& onItem) {
    if (depth >= kMaxSequenceDepth) {
        failElement(Kind::kTooDeep, sequence.offset);
    }
    const End end = endOf(stream, sequence, outer);
    while (goesOn(stream, end)) {
        const ElementHeader item = readElementHeader(stream, true);
        if (item.tag == kSequenceDelimitationTag && !end) {
            if (item.length != 0) {
                failElement(Kind::kSequenceDelimiter, item.offset);
            }
            return;
        }
        if (item.tag != kItemTag) {
            failElement(Kind::kTagReadError, item.offset);  // a sequence holds items only
        }
        const End itemEnd = endOf(stream, item, end);
        onItem(itemEnd);
        if (itemEnd && stream.position() != *itemEnd) {
            failElement(Kind::kTagReadError, item.offset);  // its elements overran it
        }
    }
    if (end && stream.position() != *end) {
        failElement(Kind::kTagReadError, sequence.offset);
    }
}

// The elements of an item that ends at `end`, each handed to `onElement` to read or skip; the
// stream ends past the item (and its delimiter).
void forEachElement(ElementStream& stream, const End& end,
                    const std::function<void(const ElementHeader&, const End&)>& onElement) {
    while (goesOn(stream, end)) {
        const ElementHeader element = readElementHeader(stream, false);
        if (element.tag == kItemDelimitationTag && !end) {
            if (element.length != 0) {
                failElement(Kind::kItemDelimiter, element.offset);
            }
            return;
        }
        if ((element.tag >> 16) == 0xFFFE) {
            failElement(Kind::kTagReadError, element.offset);  // an item holds elements only
        }
        onElement(element, end);
    }
}

// The value of a leaf attribute, its first kKeptValueBytes bytes; the stream ends past it.
std::string_view valueOf(ElementStream& stream, const ElementHeader& header, const End& outer,
                         std::string& scratch) {
    if (header.length == kUndefinedLength) {
        failElement(Kind::kTagReadError, header.offset);
    }
    const End end = endOf(stream, header, outer);
    const std::uint32_t kept = std::min(header.length, kKeptValueBytes);
    const std::string_view value = stream.viewText(kept, scratch);
    stream.skip(*end - stream.position());
    return value;
}

// A Stack ID text as the number frames of one stack share.
std::uint32_t stackNumberOf(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    std::uint64_t number = 0;
    const bool isNumber =
        !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), [&](char c) {
            number = number * 10 + static_cast<std::uint64_t>(c - '0');
            return c >= '0' && c <= '9';
        });
    if (isNumber) {
        return static_cast<std::uint32_t>(number);
    }
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text)) | 0x80000000u;
}

// One attribute of a macro's item into `values`, where it is one that is read.
void readLeaf(std::uint32_t macro, std::uint32_t tag, std::string_view value, Values& values) {
    const auto decimal = [&](double& field, std::uint16_t bit) {
        field = parseLeadingDecimal(value);
        values.present |= bit;
    };
    const auto whole = [&](std::uint32_t& field, std::uint8_t bit) {
        if (value.size() >= 4) {
            field = littleEndianU32(value, 0);
            values.content.present |= bit;
        }
        values.present |= Values::kFrameContent;
    };
    switch (macro) {
        case kPlanePosition:
            if (tag == makeTag(0x0020, 0x0032) &&
                readTripleDecimalValue(value, values.imagePosition)) {
                values.present |= Values::kImagePosition;
            }
            return;
        case kPlaneOrientation:
            if (tag == makeTag(0x0020, 0x0037) &&
                readSixDecimalsValue(value, values.imageOrientation)) {
                values.present |= Values::kImageOrientation;
            }
            return;
        case kPixelMeasures:
            if (tag == makeTag(0x0028, 0x0030) &&
                readPairDecimalValue(value, values.pixelSpacing)) {
                values.present |= Values::kPixelSpacing;
            } else if (tag == makeTag(0x0018, 0x0050)) {
                decimal(values.sliceThickness, Values::kSliceThickness);
            } else if (tag == makeTag(0x0018, 0x0088)) {
                decimal(values.spacingBetweenSlices, Values::kSpacingBetweenSlices);
            }
            return;
        case kPixelValueTransformation:
            if (tag == makeTag(0x0028, 0x1052)) {
                decimal(values.rescaleIntercept, Values::kRescaleIntercept);
            } else if (tag == makeTag(0x0028, 0x1053)) {
                decimal(values.rescaleSlope, Values::kRescaleSlope);
            }
            return;
        case kFrameContent:
            if (tag == makeTag(0x0020, 0x9056)) {
                values.content.stackId = stackNumberOf(value);
                values.content.present |= FrameContent::kStackId;
                values.present |= Values::kFrameContent;
            } else if (tag == makeTag(0x0020, 0x9057)) {
                whole(values.content.inStackPosition, FrameContent::kInStackPosition);
            } else if (tag == makeTag(0x0020, 0x9128)) {
                whole(values.content.temporalPositionIndex, FrameContent::kTemporalPositionIndex);
            } else if (tag == makeTag(0x0020, 0x9157)) {
                const std::size_t count = value.size() / 4;
                auto& kept = values.content.dimensionIndexValues;
                for (std::size_t k = 0; k < std::min(count, kept.size()); ++k) {
                    kept[k] = littleEndianU32(value, 4 * k);
                }
                values.content.dimensionIndexCount =
                    static_cast<std::uint8_t>(std::min<std::size_t>(count, 255));
                values.present |= Values::kFrameContent;
            }
            return;
        case kMrDiffusion:
            if (tag == makeTag(0x0018, 0x9087) &&
                readDimensionDouble(value, SliceDimensions::kBValue, values.dimensions)) {
                values.present |= Values::kDimensions;
            }
            return;
        case kGradientDirection:
            if (tag == makeTag(0x0018, 0x9089) &&
                readGradientOrientation(value, values.dimensions)) {
                values.present |= Values::kDimensions;
            }
            return;
        case kCardiacSynchronization:
            if (tag == makeTag(0x0020, 0x9153) &&
                readDimensionDouble(value, SliceDimensions::kTriggerTime, values.dimensions)) {
                values.present |= Values::kDimensions;
            }
            return;
        default:
            return;
    }
}

bool isMacro(std::uint32_t tag) {
    return tag == kPlanePosition || tag == kPlaneOrientation || tag == kPixelMeasures ||
           tag == kPixelValueTransformation || tag == kFrameContent || tag == kMrDiffusion ||
           tag == kCardiacSynchronization;
}

// The leaves of the items of a macro's sequence (or of a sequence inside a macro's item, which
// is read as a macro of its own) into `values`.
void readMacroItems(ElementStream& stream, std::uint32_t macro, const ElementHeader& sequence,
                    const End& outer, int depth, Values& values) {
    forEachItem(stream, sequence, outer, depth, [&](const End& itemEnd) {
        forEachElement(stream, itemEnd, [&](const ElementHeader& leaf, const End& leafEnd) {
            // The one sequence read inside a macro: the diffusion's gradient direction.
            if (macro == kMrDiffusion && leaf.tag == kGradientDirection &&
                (leaf.length != kUndefinedLength || holdsItems(leaf.vr))) {
                readMacroItems(stream, kGradientDirection, leaf, leafEnd, depth + 1, values);
                return;
            }
            if (leaf.length == kUndefinedLength) {
                skipElementValue(stream, leaf, depth + 1);
                return;
            }
            std::string scratch;
            readLeaf(macro, leaf.tag, valueOf(stream, leaf, leafEnd, scratch), values);
        });
    });
}

// The elements of one item of the groups (a frame's, or the shared one) into `values`, or past
// them where `values` is null.
void readGroupsItem(ElementStream& stream, const End& end, int depth, Values* values) {
    forEachElement(stream, end, [&](const ElementHeader& element, const End& outer) {
        if (values == nullptr || !isMacro(element.tag) ||
            (element.length == kUndefinedLength && !holdsItems(element.vr))) {
            skipElementValue(stream, element, depth);
            return;
        }
        readMacroItems(stream, element.tag, element, outer, depth + 1, *values);
    });
}

}  // namespace

std::optional<FunctionalGroupsKind> functionalGroupsOf(std::uint32_t tag) {
    if (tag == kSharedGroups) {
        return FunctionalGroupsKind::kShared;
    }
    if (tag == kPerFrameGroups) {
        return FunctionalGroupsKind::kPerFrame;
    }
    return std::nullopt;
}

void readFunctionalGroups(FunctionalGroupsKind kind, const ElementHeader& header,
                          ElementStream& stream, SliceHeader& record) {
    if (header.length == kUndefinedLength && !holdsItems(header.vr)) {
        failElement(Kind::kTagReadError, header.offset);
    }
    FunctionalGroups& groups = record.groups;
    // No more frames are kept than the file says it has (one where it does not say): the items'
    // memory follows the frames, not what the file claims.
    const std::size_t frames =
        record.isPresent(presence::kNumberOfFrames) && record.numberOfFrames > 1
            ? static_cast<std::size_t>(record.numberOfFrames)
            : 1;
    if (kind == FunctionalGroupsKind::kShared) {
        const bool isFirst = !groups.hasShared;
        groups.hasShared = true;
        bool isTaken = !isFirst;
        forEachItem(stream, header, std::nullopt, 0, [&](const End& end) {
            readGroupsItem(stream, end, 1, isTaken ? nullptr : &groups.shared);
            isTaken = true;
        });
        return;
    }
    const bool isFirst = !groups.hasPerFrame;
    groups.hasPerFrame = true;
    forEachItem(stream, header, std::nullopt, 0, [&](const End& end) {
        if (!isFirst || groups.perFrame.size() >= frames) {
            groups.hasExtraItems = groups.hasExtraItems || isFirst;
            readGroupsItem(stream, end, 1, nullptr);
            return;
        }
        groups.perFrame.emplace_back();
        readGroupsItem(stream, end, 1, &groups.perFrame.back());
    });
}

}  // namespace pelorin
