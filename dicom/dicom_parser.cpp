#include "dicom/dicom_parser.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>

#include "dicom/decode_warnings.h"
#include "dicom/element_failure.h"
#include "dicom/tag_table.h"

namespace pelorin {

namespace {

// VRs whose explicit form has 2 reserved bytes and a 4-byte length.
constexpr std::array<std::string_view, 13> kLongFormVrs = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                                           "SV", "UC", "UN", "UR", "UT", "UV"};
// VRs whose explicit form has a 2-byte length.
constexpr std::array<std::string_view, 21> kShortFormVrs = {
    "AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO",
    "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"};

constexpr std::uint16_t kDelimiterGroup = 0xFFFE;
constexpr std::uint32_t kPixelData = makeTag(0x7FE0, 0x0010);
constexpr std::uint32_t kItem = makeTag(kDelimiterGroup, 0xE000);
constexpr std::uint32_t kItemDelimitation = makeTag(kDelimiterGroup, 0xE00D);
constexpr std::uint32_t kSequenceDelimitation = makeTag(kDelimiterGroup, 0xE0DD);

enum class VrForm { kLong, kShort, kNone };

constexpr std::uint16_t vrCode(char first, char second) {
    return static_cast<std::uint16_t>((std::uint32_t{static_cast<unsigned char>(first)} << 8) |
                                      static_cast<unsigned char>(second));
}

// Every known VR by its two letters as one number, sorted, for a binary search per element.
constexpr auto kVrCodes = [] {
    std::array<std::pair<std::uint16_t, VrForm>, kLongFormVrs.size() + kShortFormVrs.size()>
        codes{};
    std::size_t i = 0;
    for (auto vr : kLongFormVrs) {
        codes[i++] = {vrCode(vr[0], vr[1]), VrForm::kLong};
    }
    for (auto vr : kShortFormVrs) {
        codes[i++] = {vrCode(vr[0], vr[1]), VrForm::kShort};
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}();

VrForm formOf(const VrBytes& vr) {
    const std::uint16_t code = vrCode(vr[0], vr[1]);
    const auto at =
        std::lower_bound(kVrCodes.begin(), kVrCodes.end(), code,
                         [](const auto& entry, std::uint16_t c) { return entry.first < c; });
    return at != kVrCodes.end() && at->first == code ? at->second : VrForm::kNone;
}

bool isKnownVr(const VrBytes& vr) {
    return formOf(vr) != VrForm::kNone;
}

// An undefined-length value of these holds items: SQ, UN (whose content is a sequence in
// implicit VR), and any element read as implicit VR.
bool holdsItems(const VrBytes& vr) {
    const std::uint16_t code = vrCode(vr[0], vr[1]);
    return code == vrCode('S', 'Q') || code == vrCode('U', 'N') || !isKnownVr(vr);
}

std::uint16_t groupOf(std::uint32_t tag) {
    return static_cast<std::uint16_t>(tag >> 16);
}
std::uint16_t elementOf(std::uint32_t tag) {
    return static_cast<std::uint16_t>(tag & 0xFFFF);
}

struct ElementHeader {
    std::uint32_t tag = 0;
    VrBytes vr{};
    std::uint32_t length = 0;
};

// Items and delimiters carry no VR: their tag is always followed by a 4-byte length. A header cut
// short by the end of the file ends the walk.
ElementHeader readElementHeader(ElementStream& stream) {
    ElementHeader header;
    const std::uint16_t group = stream.readU16();
    const std::uint16_t element = stream.readU16();
    header.tag = makeTag(group, element);
    header.length =
        group == kDelimiterGroup ? stream.readU32() : readValueLength(stream, header.vr);
    if (stream.hasFailed()) {
        throw ElementFailure(failure_text::kFoundEof);
    }
    return header;
}

void skipItems(ElementStream& stream, int depth);

// The elements of an item of undefined length, up to its Item Delimitation.
void skipItemContent(ElementStream& stream, int depth) {
    for (;;) {
        if (stream.isAtEnd()) {
            throw ElementFailure(failure_text::kFoundEof);
        }
        const ElementHeader header = readElementHeader(stream);
        if (header.tag == kItemDelimitation) {
            if (header.length != 0) {
                throw ElementFailure(failure_text::kItemDelimiter);
            }
            return;
        }
        if (groupOf(header.tag) == kDelimiterGroup) {
            throw ElementFailure();  // an item holds elements, not items or sequence ends
        }
        if (header.length != kUndefinedLength) {
            stream.skip(header.length);
        } else if (header.tag == kPixelData || holdsItems(header.vr)) {
            // A nested sequence, or an icon's encapsulated pixel data: both are items.
            skipItems(stream, depth + 1);
        } else {
            throw ElementFailure();
        }
    }
}

// The items of a sequence of undefined length, up to its Sequence Delimitation.
void skipItems(ElementStream& stream, int depth) {
    if (depth >= kMaxSequenceDepth) {
        throw ElementFailure();
    }
    for (;;) {
        if (stream.isAtEnd()) {
            throw ElementFailure(failure_text::kFoundEof);
        }
        const std::uint16_t group = stream.readU16();
        const std::uint16_t element = stream.readU16();
        const std::uint32_t tag = makeTag(group, element);
        const std::uint32_t length = stream.readU32();
        if (stream.hasFailed()) {
            throw ElementFailure(failure_text::kFoundEof);
        }
        if (tag == kItem) {
            if (length == kUndefinedLength) {
                skipItemContent(stream, depth);
            } else {
                stream.skip(length);
            }
        } else if (tag == kSequenceDelimitation) {
            if (length != 0) {
                throw ElementFailure(failure_text::kSequenceDelimiter);
            }
            return;
        } else if (tag == kItemDelimitation) {
            if (length != 0) {
                throw ElementFailure(failure_text::kItemDelimiter);
            }
        } else {
            throw ElementFailure();  // a sequence holds items only
        }
    }
}

void decodeValue(const TagEntry& entry, std::uint32_t length, ElementStream& stream,
                 SliceHeader& record) {
    // A declared length is a claim of the file: nothing is allocated beyond what it holds.
    if (length == kUndefinedLength || length > stream.remaining()) {
        throw ElementFailure();
    }
    const std::string value = stream.readText(length);
    const bool isDecoded = entry.decode(value, record);
    record.setPresent(entry.presenceBit, isDecoded);
    if (!isDecoded && entry.warning != nullptr) {
        reportDecodeWarning(entry.warning);
    }
}

// Where the elements begin: after "DICM" at offset 128 as the standard lays files out (whatever
// the preamble holds), else after a run of zero bytes and an optional "DICM", else at byte 0.
void findFirstElement(ElementStream& stream, ByteSource& source) {
    constexpr std::string_view kMagic = "DICM";
    std::array<char, 4> magic{};
    if (source.size() >= 132 && source.readAt(128, magic.data(), magic.size()) == magic.size() &&
        std::string_view(magic.data(), magic.size()) == kMagic) {
        stream.seek(132);
        return;
    }
    stream.skipZeroBytes();
    if (stream.read(magic.data(), magic.size()) &&
        std::string_view(magic.data(), magic.size()) == kMagic) {
        return;
    }
    stream.stepBack(magic.size());
}

}  // namespace

std::uint32_t readValueLength(ElementStream& stream, VrBytes& vr) {
    stream.read(vr.data(), vr.size());
    const VrForm form = formOf(vr);
    if (form == VrForm::kLong) {
        stream.skip(2);
        return stream.readU32();
    }
    if (form == VrForm::kShort) {
        return stream.readU16();
    }
    stream.stepBack(vr.size());
    return stream.readU32();
}

void skipUndefinedLength(ElementStream& stream, const VrBytes& vr, int depth) {
    if (!holdsItems(vr)) {
        throw ElementFailure();  // an undefined-length OB, OW, UT... cannot be skipped
    }
    skipItems(stream, depth);
}

bool readElement(SliceHeader& record, ElementStream& stream) {
    if (stream.isAtEnd()) {
        throw ElementFailure(failure_text::kFoundEof);
    }
    const ElementHeader header = readElementHeader(stream);
    if (header.tag == kPixelData) {
        record.pixelDataOffset = stream.position();
        record.isPixelDataEncapsulated = header.length == kUndefinedLength;
        record.pixelDataLength = header.length;
        return false;
    }
    try {
        if (groupOf(header.tag) == kDelimiterGroup) {
            // A stray item or delimiter at the top level: an undefined-length item's content is
            // read on as top-level elements.
            if (header.length != kUndefinedLength) {
                stream.skip(header.length);
            }
        } else if (const TagEntry* entry = findTagEntry(header.tag)) {
            decodeValue(*entry, header.length, stream, record);
        } else if (header.length == kUndefinedLength) {
            skipUndefinedLength(stream, header.vr);
        } else {
            stream.skip(header.length);
        }
    } catch (const ElementFailure& failure) {
        if (!failure.hasText()) {
            throw ElementFailure();
        }
        throw ElementFailure(std::string(failure.what()) + " : (" +
                             std::to_string(groupOf(header.tag)) + "," +
                             std::to_string(elementOf(header.tag)) + ") ERROR.");
    } catch (const std::bad_alloc&) {
        throw ElementFailure();
    }
    return true;
}

bool parseDicomBytes(SliceHeader& record, ByteSource& source) {
    ElementStream stream(source);
    try {
        findFirstElement(stream, source);
        while (readElement(record, stream)) {
        }
        return true;
    } catch (const ElementFailure&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace pelorin
