#include "dicom/dicom_parser.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <string_view>

#include "dicom/decode_warnings.h"
#include "dicom/element_encoding.h"
#include "dicom/element_failure.h"
#include "dicom/element_walk.h"
#include "dicom/functional_groups.h"
#include "dicom/tag_table.h"
#include "dicom/transcoded_file.h"
#include "dicom/transfer_syntax.h"

namespace pelorin {

namespace {

using Kind = ReadFailureKind;

constexpr std::uint16_t kDelimiterGroup = 0xFFFE;
constexpr std::uint32_t kPixelData = makeTag(0x7FE0, 0x0010);
constexpr std::uint32_t kTransferSyntaxUid = makeTag(0x0002, 0x0010);
constexpr std::uint32_t kItem = makeTag(kDelimiterGroup, 0xE000);
constexpr std::uint32_t kItemDelimitation = makeTag(kDelimiterGroup, 0xE00D);
constexpr std::uint32_t kSequenceDelimitation = makeTag(kDelimiterGroup, 0xE0DD);

enum class VrForm { kLong, kShort, kNone };

constexpr std::uint16_t vrCode(char first, char second) {
    return static_cast<std::uint16_t>((std::uint32_t{static_cast<unsigned char>(first)} << 8) |
                                      static_cast<unsigned char>(second));
}

// The form of every pair of capital letters, looked up once per element; every known VR is two
// capitals.
constexpr std::size_t kLetters = 26;
constexpr std::size_t letterPairIndex(char first, char second) {
    return static_cast<std::size_t>(first - 'A') * kLetters +
           static_cast<std::size_t>(second - 'A');
}
constexpr auto kVrForms = [] {
    std::array<VrForm, kLetters * kLetters> forms{};
    forms.fill(VrForm::kNone);
    for (auto vr : kLongFormVrs) {
        forms[letterPairIndex(vr[0], vr[1])] = VrForm::kLong;
    }
    for (auto vr : kShortFormVrs) {
        forms[letterPairIndex(vr[0], vr[1])] = VrForm::kShort;
    }
    return forms;
}();

constexpr bool isCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

VrForm formOf(const VrBytes& vr) {
    return isCapital(vr[0]) && isCapital(vr[1]) ? kVrForms[letterPairIndex(vr[0], vr[1])]
                                                : VrForm::kNone;
}

bool isKnownVr(const VrBytes& vr) {
    return formOf(vr) != VrForm::kNone;
}

std::uint16_t groupOf(std::uint32_t tag) {
    return static_cast<std::uint16_t>(tag >> 16);
}
std::uint16_t elementOf(std::uint32_t tag) {
    return static_cast<std::uint16_t>(tag & 0xFFFF);
}

// A failure of the header at `offset`, with the tag `tag`; readElement gives a failure inside a
// value the tag of its top-level element.
[[noreturn]] void fail(Kind kind, std::uint64_t offset, std::uint32_t tag = 0) {
    throw ElementFailure(ReadFailure{kind, groupOf(tag), elementOf(tag), offset});
}
[[noreturn]] void failWithText(Kind kind, const char* text, std::uint64_t offset,
                               std::uint32_t tag = 0) {
    throw ElementFailure(ReadFailure{kind, groupOf(tag), elementOf(tag), offset}, text);
}

// Reads the VR bytes into vr and the length in the form they select.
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

// Items and delimiters carry no VR: their tag is always followed by a 4-byte length, as is every
// tag inside a sequence, where only they may stand. A header cut short by the end of the file
// ends the walk.
std::uint16_t u16At(const unsigned char* p) {
    return static_cast<std::uint16_t>(std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8));
}
std::uint32_t u32At(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// The longest header: tag, VR, 2 reserved bytes and a 4-byte length.
constexpr std::size_t kLongestHeader = 12;

ElementHeader readHeader(ElementStream& stream, bool isInSequence) {
    ElementHeader header;
    header.offset = stream.position();
    // Read in place where the memory holds the longest header, as the stream would read it.
    if (const unsigned char* p = stream.peek(kLongestHeader)) {
        const std::uint16_t group = u16At(p);
        header.tag = makeTag(group, u16At(p + 2));
        std::size_t size = 8;
        if (isInSequence || group == kDelimiterGroup) {
            header.length = u32At(p + 4);
        } else {
            header.vr = {static_cast<char>(p[4]), static_cast<char>(p[5])};
            const VrForm form = formOf(header.vr);
            if (form == VrForm::kLong) {
                header.length = u32At(p + 8);
                size = kLongestHeader;
            } else if (form == VrForm::kShort) {
                header.length = u16At(p + 6);
            } else {
                header.length = u32At(p + 4);
            }
        }
        stream.skip(size);
        return header;
    }
    const std::uint16_t group = stream.readU16();
    const std::uint16_t element = stream.readU16();
    header.tag = makeTag(group, element);
    header.length = isInSequence || group == kDelimiterGroup ? stream.readU32()
                                                             : readValueLength(stream, header.vr);
    if (stream.hasFailed()) {
        failWithText(Kind::kTruncated, failure_text::kFoundEof, header.offset, header.tag);
    }
    return header;
}

// The end of the file where a sequence or an item needs its next header.
void failIfAtEnd(const ElementStream& stream) {
    if (stream.isAtEnd()) {
        failWithText(Kind::kTruncated, failure_text::kFoundEof, stream.position());
    }
}

// Steps over a value of defined length. One that runs past the end of the file fails here, with
// the text that the walk would give at the next header.
void skipDefinedLength(ElementStream& stream, const ElementHeader& header) {
    if (header.length > stream.remaining()) {
        failWithText(Kind::kLengthPastEnd, failure_text::kFoundEof, header.offset, header.tag);
    }
    stream.skip(header.length);
}

void skipItems(ElementStream& stream, int depth, std::uint64_t openedAt);

// The elements of an item of undefined length, up to its Item Delimitation.
void skipItemContent(ElementStream& stream, int depth) {
    for (;;) {
        failIfAtEnd(stream);
        const ElementHeader header = readHeader(stream, false);
        if (header.tag == kItemDelimitation) {
            if (header.length != 0) {
                failWithText(Kind::kItemDelimiter, failure_text::kItemDelimiter, header.offset);
            }
            return;
        }
        if (groupOf(header.tag) == kDelimiterGroup) {
            fail(Kind::kTagReadError, header.offset);  // an item holds elements, not items or ends
        }
        skipElementValue(stream, header, depth);
    }
}

// The items of a sequence of undefined length (whose header is at `openedAt`), up to its
// Sequence Delimitation.
void skipItems(ElementStream& stream, int depth, std::uint64_t openedAt) {
    if (depth >= kMaxSequenceDepth) {
        fail(Kind::kTooDeep, openedAt);
    }
    for (;;) {
        failIfAtEnd(stream);
        const ElementHeader header = readHeader(stream, true);
        if (header.tag == kItem) {
            if (header.length == kUndefinedLength) {
                skipItemContent(stream, depth);
            } else {
                skipDefinedLength(stream, header);
            }
        } else if (header.tag == kSequenceDelimitation) {
            if (header.length != 0) {
                failWithText(Kind::kSequenceDelimiter, failure_text::kSequenceDelimiter,
                             header.offset);
            }
            return;
        } else if (header.tag == kItemDelimitation) {
            if (header.length != 0) {
                failWithText(Kind::kItemDelimiter, failure_text::kItemDelimiter, header.offset);
            }
        } else {
            fail(Kind::kTagReadError, header.offset);  // a sequence holds items only
        }
    }
}

// Skips a value of undefined length, the stream just past its header.
void skipUndefinedLength(ElementStream& stream, const ElementHeader& header) {
    if (!holdsItems(header.vr)) {
        fail(Kind::kTagReadError, header.offset);  // an undefined-length OB, OW, UT... has no end
    }
    skipItems(stream, 0, header.offset);
}

}  // namespace

// An undefined-length value of these holds items: SQ, UN (whose content is a sequence in
// implicit VR), and any element read as implicit VR.
bool holdsItems(const VrBytes& vr) {
    const std::uint16_t code = vrCode(vr[0], vr[1]);
    return code == vrCode('S', 'Q') || code == vrCode('U', 'N') || !isKnownVr(vr);
}

ElementHeader readElementHeader(ElementStream& stream, bool isInSequence) {
    return readHeader(stream, isInSequence);
}

void skipElementValue(ElementStream& stream, const ElementHeader& header, int depth) {
    if (header.length != kUndefinedLength) {
        skipDefinedLength(stream, header);
    } else if (header.tag == kPixelData || holdsItems(header.vr)) {
        // A nested sequence, or an icon's encapsulated pixel data: both are items.
        skipItems(stream, depth + 1, header.offset);
    } else {
        fail(Kind::kTagReadError, header.offset);
    }
}

void failElement(ReadFailureKind kind, std::uint64_t offset) {
    fail(kind, offset);
}

void failAtEnd(ReadFailureKind kind, std::uint64_t offset) {
    failWithText(kind, failure_text::kFoundEof, offset);
}

namespace {

void decodeValue(const TagEntry& entry, const ElementHeader& header, ElementStream& stream,
                 SliceHeader& record) {
    if (header.length == kUndefinedLength) {
        fail(Kind::kTagReadError, header.offset);
    }
    // A declared length is a claim of the file: nothing is allocated beyond what it holds.
    if (header.length > stream.remaining()) {
        fail(Kind::kLengthPastEnd, header.offset);
    }
    const std::uint32_t kept = std::min(header.length, kKeptValueBytes);
    std::string scratch;
    const std::string_view value = stream.viewText(kept, scratch);
    stream.skip(header.length - kept);
    const bool isDecoded = entry.decode(value, record);
    if (entry.presenceBit != kOwnPresence) {
        record.setPresent(entry.presenceBit, isDecoded);
    }
    if (!isDecoded && entry.warning) {
        countDecodeWarning(record.decodeWarnings, *entry.warning);
    }
    // The file meta group is always explicit VR little-endian; what follows it is in the syntax
    // it names, and a big-endian or deflated data set would be read as garbage: the walk stops,
    // and the file is read again transcoded.
    if (header.tag == kTransferSyntaxUid && !stream.isTranscoded()) {
        const TransferSyntax* syntax = findTransferSyntax(record.transferSyntaxUid);
        if (syntax != nullptr && syntax->refusal) {
            fail(*syntax->refusal, header.offset);
        }
    }
}

// Where the elements begin: after "DICM" at offset 128 as the standard lays files out (whatever
// the preamble holds), else after a run of zero bytes and an optional "DICM", else at byte 0.
// True when "DICM" was found.
bool findFirstElement(ElementStream& stream, ByteSource& source) {
    constexpr std::string_view kMagic = "DICM";
    std::array<char, 4> magic{};
    if (source.size() >= 132 && source.readAt(128, magic.data(), magic.size()) == magic.size() &&
        std::string_view(magic.data(), magic.size()) == kMagic) {
        stream.seek(132);
        return true;
    }
    stream.skipZeroBytes();
    if (stream.read(magic.data(), magic.size()) &&
        std::string_view(magic.data(), magic.size()) == kMagic) {
        return true;
    }
    stream.stepBack(magic.size());
    return false;
}

// Whether the bytes at `at` read as the first element of a data set: a VR the reader knows after
// the tag, or else (implicit VR) a group no higher than 0008, where every data set begins (that
// group holds the SOP Class of every image), and a length that the file holds.
bool startsWithAnElement(ByteSource& source, std::uint64_t at) {
    std::array<unsigned char, 8> bytes{};
    if (source.readAt(at, reinterpret_cast<char*>(bytes.data()), bytes.size()) != bytes.size()) {
        return false;
    }
    if (isKnownVr({static_cast<char>(bytes[4]), static_cast<char>(bytes[5])})) {
        return true;
    }
    const std::uint32_t group = bytes[0] | (std::uint32_t{bytes[1]} << 8);
    const std::uint32_t length = bytes[4] | (std::uint32_t{bytes[5]} << 8) |
                                 (std::uint32_t{bytes[6]} << 16) | (std::uint32_t{bytes[7]} << 24);
    return group <= 0x0008 &&
           (length == kUndefinedLength || length <= source.size() - at - bytes.size());
}

}  // namespace

bool readElement(SliceHeader& record, ElementStream& stream) {
    if (stream.isAtEnd()) {
        // Between elements: the data set ended without Pixel Data, unless the stream failed
        // before its first element.
        failWithText(stream.hasFailed() ? Kind::kTruncated : Kind::kNoPixelData,
                     failure_text::kFoundEof, stream.position());
    }
    const ElementHeader header = readHeader(stream, false);
    if (header.tag == kPixelData) {
        record.pixelDataOffset = stream.position();
        record.isPixelDataEncapsulated = header.length == kUndefinedLength;
        record.pixelDataLength = header.length;
        return false;
    }
    // A stray item or delimiter at the top level is stepped over, as is an attribute that is not
    // decoded; an undefined-length item's content is read on as top-level elements.
    const bool isDelimiter = groupOf(header.tag) == kDelimiterGroup;
    const TagEntry* entry = isDelimiter ? nullptr : findTagEntry(header.tag);
    const std::optional<FunctionalGroupsKind> groups = functionalGroupsOf(header.tag);
    if (entry == nullptr && !groups && header.length != kUndefinedLength) {
        skipDefinedLength(stream, header);
        return true;
    }
    if (isDelimiter) {
        return true;
    }
    try {
        if (entry != nullptr) {
            decodeValue(*entry, header, stream, record);
        } else if (groups) {
            readFunctionalGroups(*groups, header, stream, record);
        } else {
            skipUndefinedLength(stream, header);
        }
    } catch (const ElementFailure& failure) {
        ReadFailure named = failure.failure();
        named.group = groupOf(header.tag);
        named.element = elementOf(header.tag);
        if (!failure.hasText()) {
            throw ElementFailure(named);
        }
        throw ElementFailure(named, std::string(failure.what()) + " : (" +
                                        std::to_string(named.group) + "," +
                                        std::to_string(named.element) + ") ERROR.");
    } catch (const std::bad_alloc&) {
        fail(Kind::kTagReadError, header.offset, header.tag);
    }
    return true;
}

std::optional<ReadFailure> parseDicomBytesFailure(SliceHeader& record, ByteSource& source,
                                                  bool isTranscoded) {
    ElementStream stream(source);
    stream.setTranscoded(isTranscoded);
    bool isMarked = false;
    std::uint64_t firstElementAt = 0;
    std::optional<ReadFailure> failure;
    try {
        isMarked = findFirstElement(stream, source);
        firstElementAt = stream.position();
        while (readElement(record, stream)) {
        }
        return std::nullopt;
    } catch (const ElementFailure& thrown) {
        failure = thrown.failure();
    } catch (const std::bad_alloc&) {
        failure = ReadFailure{Kind::kTagReadError, 0, 0, stream.position()};
    }
    if (!isMarked && !startsWithAnElement(source, firstElementAt)) {
        failure->kind = Kind::kNotDicom;
    }
    return failure;
}

std::optional<ReadFailure> parseWholeFileFailure(SliceHeader& record, std::string_view file) {
    MemorySource source(file);
    std::optional<ReadFailure> failure = parseDicomBytesFailure(record, source);
    if (!failure || !isTranscodedSyntax(failure->kind)) {
        return failure;
    }
    try {
        const std::string transcoded = transcodedFile(file, failure->kind);
        MemorySource again(transcoded);
        failure = parseDicomBytesFailure(record, again, true);
        if (!failure && !record.isPixelDataEncapsulated) {
            // The value as far as the transcoded bytes go, which the file's size does not tell.
            const std::uint64_t rest = transcoded.size() - record.pixelDataOffset;
            record.pixelDataLength =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(record.pixelDataLength, rest));
        }
        return failure;
    } catch (const ElementFailure& thrown) {
        return thrown.failure();
    } catch (const std::bad_alloc&) {
        return ReadFailure{Kind::kTagReadError, 0, 0, failure->offset};
    }
}

bool parseDicomBytes(SliceHeader& record, ByteSource& source) {
    return !parseDicomBytesFailure(record, source).has_value();
}

}  // namespace pelorin
