/*
 * Appends prepared DICOM elements to a builder that the caller owns and hands the same builder
 * back, so that pieces chain in the order the file should hold them. The functions before `forms`
 * write what a plausible slice file contains; those in `forms` write elements that a reader must
 * get past without losing its place. What a form opens it also closes, so the next piece starts at
 * the top level again.
 */
#include "tests/support/header_forms.h"

#include <string>

namespace pelorin::test {

DicomBuilder& tiffPreamble(DicomBuilder& b) {
    // The 4 and 124 bytes make up the 128 that stand before "DICM". The count passed with "II*\0"
    // keeps its NUL, at which a plain literal would end.
    return b.raw(std::string("II*\0", 4)).raw(std::string(124, 'x')).raw("DICM");
}

// The UID has 17 characters; the NUL brings the value to an even 18 bytes, and the explicit count
// keeps that NUL in the string.
DicomBuilder& fileMeta(DicomBuilder& b) {
    return b.explicitElement(0x0002, 0x0000, "UL", u32(28))
        .explicitElement(0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2\0", 18));
}

DicomBuilder& geometry(DicomBuilder& b, std::uint16_t rows, std::uint16_t columns,
                       std::uint16_t bitsAllocated) {
    return b.explicitElement(0x0028, 0x0010, "US", u16(rows))
        .explicitElement(0x0028, 0x0011, "US", u16(columns))
        .explicitElement(0x0028, 0x0100, "US", u16(bitsAllocated));
}

DicomBuilder& typicalAttributes(DicomBuilder& b, bool isExplicit) {
    // The value bytes are the same in both encodings; implicit VR merely has no place for `vr`.
    const auto element = [&](std::uint16_t g, std::uint16_t e, const char* vr,
                             const std::string& value) {
        if (isExplicit) {
            b.explicitElement(g, e, vr, value);
        } else {
            b.implicitElement(g, e, value);
        }
    };
    element(0x0008, 0x0005, "CS", "ISO_IR 100");
    element(0x0008, 0x0020, "DA", "20240101");
    element(0x0008, 0x0050, "SH", "A0012345");
    element(0x0008, 0x0060, "CS", "CT");
    element(0x0008, 0x0080, "LO", "General Hospital");
    element(0x0008, 0x0090, "PN", "Roe^Jane");
    element(0x0008, 0x1030, "LO", "CHEST ABDOMEN  ");
    element(0x0010, 0x0010, "PN", "Doe^John");
    element(0x0010, 0x0020, "LO", "12345678");
    element(0x0010, 0x0030, "DA", "19700101");
    element(0x0010, 0x0040, "CS", "M ");
    element(0x0018, 0x0050, "DS", "1.25");
    element(0x0018, 0x0088, "DS", "1.25");
    element(0x0020, 0x000D, "UI", "1.2.826.0.1.3680043.2.1125.1.1");
    element(0x0020, 0x000E, "UI", "1.2.826.0.1.3680043.2.1125.1.2");
    element(0x0020, 0x0011, "IS", "3 ");
    element(0x0020, 0x0013, "IS", "42");
    element(0x0020, 0x0032, "DS", "-125.0\\-125.0\\-300.5 ");
    element(0x0020, 0x1041, "DS", "-300.5");
    element(0x0028, 0x0002, "US", u16(1));
    element(0x0028, 0x0004, "CS", "MONOCHROME2 ");
    element(0x0028, 0x0010, "US", u16(512));
    element(0x0028, 0x0011, "US", u16(512));
    // 512 samples of 0.48828125 mm span 250 mm, which agrees with the corner at -125.0 in
    // (0020,0032).
    element(0x0028, 0x0030, "DS", "0.48828125\\0.48828125");
    element(0x0028, 0x0100, "US", u16(16));
    element(0x0028, 0x0101, "US", u16(12));
    element(0x0028, 0x0102, "US", u16(11));
    element(0x0028, 0x0103, "US", u16(1));
    element(0x0028, 0x1050, "DS", "40\\40\\40");
    element(0x0028, 0x1051, "DS", "400\\400\\400");
    element(0x0028, 0x1052, "DS", "-1024 ");
    element(0x0028, 0x1053, "DS", "1 ");
    return b;
}

DicomBuilder& encapsulatedPixelData(DicomBuilder& b) {
    return b.explicitHeader(0x7FE0, 0x0010, "OB", kUndefinedLength)
        .item("")
        .item("JPEGDATA")
        .sequenceDelimiter();
}

namespace forms {

DicomBuilder& longFormVrs(DicomBuilder& b) {
    // These VRs put two reserved bytes before the 4-byte length, so a reader that took a 2-byte
    // length would lose its place.
    return b.explicitElement(0x0008, 0x0119, "UT", "long text ")
        .explicitElement(0x0009, 0x1001, "OF", std::string(8, '\x7f'))
        .explicitElement(0x0009, 0x1002, "UC", "uc");
}

DicomBuilder& sequenceOfDefinedItems(DicomBuilder& b) {
    // The second item's three characters are too few for an element header, so it can be passed
    // only by its length.
    return b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
        .item(DicomBuilder().explicitElement(0x0008, 0x1150, "UI", "1.2").bytes())
        .item("odd")
        .sequenceDelimiter();
}

DicomBuilder& sequenceOfUndefinedItems(DicomBuilder& b) {
    return b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
        .itemUndefined()
        .explicitElement(0x0008, 0x1150, "UI", "1.2.3")
        .itemDelimiter()
        .itemUndefined()
        .itemDelimiter()
        .sequenceDelimiter();
}

DicomBuilder& emptySequence(DicomBuilder& b) {
    return b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).sequenceDelimiter();
}

DicomBuilder& sequenceOfDefinedLength(DicomBuilder& b) {
    // The value starts with the bytes of a sequence delimiter tag (FFFE,E0DD) and has "junk" where
    // its length would be. Only the element's own length of 8 tells where the sequence ends.
    return b.explicitElement(0x0008, 0x1140, "SQ", std::string("\xFE\xFF\xDD\xE0junk", 8));
}

DicomBuilder& implicitSequence(DicomBuilder& b) {
    // With no VR in the header, the undefined length is what shows that items follow.
    return b.implicitHeader(0x0008, 0x1140, kUndefinedLength)
        .itemUndefined()
        .implicitElement(0x0008, 0x1150, "1.2")
        .itemDelimiter()
        .sequenceDelimiter();
}

DicomBuilder& unknownHoldingItems(DicomBuilder& b) {
    // The element inside is in implicit VR although the header around it is explicit, so a walk
    // has to change encoding for the content and change back after it.
    return b.explicitHeader(0x0009, 0x1010, "UN", kUndefinedLength)
        .itemUndefined()
        .implicitElement(0x0009, 0x1011, "abcd")
        .itemDelimiter()
        .item("xy")
        .sequenceDelimiter();
}

DicomBuilder& iconInNestedSequences(DicomBuilder& b) {
    // Rows sits in the outer item and Columns one sequence deeper. The sequence delimiter after
    // "frag" ends only the encapsulated Pixel Data; the item and sequence delimiters after it
    // close the outer level. A walk that mixes these up would end at the wrong depth.
    return b.explicitHeader(0x0088, 0x0200, "SQ", kUndefinedLength)
        .itemUndefined()
        .explicitElement(0x0028, 0x0010, "US", u16(64))
        .explicitHeader(0x0008, 0x9215, "SQ", kUndefinedLength)
        .itemUndefined()
        .explicitElement(0x0028, 0x0011, "US", u16(64))
        .itemDelimiter()
        .sequenceDelimiter()
        .explicitElement(0x7FE0, 0x0010, "OB", "icon")
        .explicitHeader(0x7FE1, 0x0010, "SQ", kUndefinedLength)
        .sequenceDelimiter()
        .explicitHeader(0x7FE0, 0x0010, "OB", kUndefinedLength)
        .item("")
        .item("frag")
        .sequenceDelimiter()
        .itemDelimiter()
        .sequenceDelimiter();
}

DicomBuilder& strayDelimiters(DicomBuilder& b) {
    // Nothing is open here, so a depth counter that simply went down would drop below zero.
    return b.itemDelimiter().sequenceDelimiter();
}

}  // namespace forms

}  // namespace pelorin::test
