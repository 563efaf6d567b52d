// The element walk on files built to break it: lengths that lie, sequences that never end or
// nest without bound, delimiters where none belong, and every truncation of valid headers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dicom/dicom_parser.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::DicomBuilder;
using test::u16;

constexpr std::string_view kPixels = "\x01\x02\x03\x04\x05\x06\x07\x08";

// A slice's geometry and its Pixel Data, which an accepted file ends with.
DicomBuilder& geometryAndPixels(DicomBuilder& b) {
    return test::geometry(b, 2, 2, 16).explicitElement(0x7FE0, 0x0010, "OW", kPixels);
}

bool isAccepted(const std::string& bytes, SliceHeader* out = nullptr) {
    MemorySource source(bytes);
    SliceHeader record("memory");
    const bool accepted = parseDicomBytes(record, source);
    if (out != nullptr) {
        *out = record;
    }
    return accepted;
}

// ---------------------------------------------------------------------------------------------
// Declared lengths that cannot be true. Each element below is followed by a valid geometry and
// Pixel Data, so a reader that moves by a length it should not trust, in 32 bits, or as a signed
// number, lands somewhere inside those bytes (0xFFFFFFF8 is -8: back onto its own header, for
// ever) and accepts or hangs; the file must be rejected instead.

// Where a length sits: the bytes of an element (or item) whose value claims `length` bytes.
struct LengthSite {
    const char* name;
    std::function<std::string(std::uint32_t length)> element;
};

const LengthSite kLengthSites[] = {
    {"unknown implicit element",
     [](std::uint32_t n) { return DicomBuilder().implicitHeader(0x0009, 0x1001, n).bytes(); }},
    {"unknown long-form OB",
     [](std::uint32_t n) {
         return DicomBuilder().explicitHeader(0x0009, 0x1001, "OB", n).bytes();
     }},
    {"unknown long-form UT",
     [](std::uint32_t n) {
         return DicomBuilder().explicitHeader(0x0008, 0x0119, "UT", n).bytes();
     }},
    {"decoded attribute, implicit",
     [](std::uint32_t n) { return DicomBuilder().implicitHeader(0x0010, 0x0010, n).bytes(); }},
    {"decoded attribute as long-form UN",
     [](std::uint32_t n) {
         return DicomBuilder().explicitHeader(0x0028, 0x0030, "UN", n).bytes();
     }},
    {"sequence of defined length",
     [](std::uint32_t n) {
         return DicomBuilder().explicitHeader(0x0008, 0x1140, "SQ", n).bytes();
     }},
    {"defined-length item in a sequence",
     [](std::uint32_t n) {
         // The sequence delimiter after it is only reached when the item's length is believed
         // to be small.
         return DicomBuilder()
             .explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
             .implicitHeader(0xFFFE, 0xE000, n)
             .sequenceDelimiter()
             .bytes();
     }},
    {"element in an undefined-length item",
     [](std::uint32_t n) {
         return DicomBuilder()
             .explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
             .itemUndefined()
             .implicitHeader(0x0008, 0x1150, n)
             .itemDelimiter()
             .sequenceDelimiter()
             .bytes();
     }},
    {"stray item at the top level",
     [](std::uint32_t n) { return DicomBuilder().implicitHeader(0xFFFE, 0xE000, n).bytes(); }},
};

struct HostileLength {
    const char* name;
    // The length, given what is left of the file after the element's header.
    std::function<std::uint32_t(std::uint32_t left)> length;
};

const HostileLength kHostileLengths[] = {
    {"0xFFFFFFFE", [](std::uint32_t) { return 0xFFFFFFFEu; }},
    {"2^31", [](std::uint32_t) { return 0x80000000u; }},
    {"minus 8 as a signed number", [](std::uint32_t) { return 0xFFFFFFF8u; }},
    {"one more than is left", [](std::uint32_t left) { return left + 1; }},
};

void PrintTo(const LengthSite& c, std::ostream* os) {
    *os << c.name;
}
void PrintTo(const HostileLength& c, std::ostream* os) {
    *os << c.name;
}

class LyingLength : public testing::TestWithParam<std::tuple<LengthSite, HostileLength>> {};

// Where the site's value begins: just after its 4-byte length field, which is where the site
// built with the lengths 0 and 1 first differs.
std::size_t valueStart(const LengthSite& site) {
    const std::string zero = site.element(0);
    const std::string one = site.element(1);
    std::size_t at = 0;
    while (at < zero.size() && zero[at] == one[at]) {
        ++at;
    }
    return at + 4;
}

TEST_P(LyingLength, RejectsTheFile) {
    const auto& [site, length] = GetParam();
    DicomBuilder tail;
    geometryAndPixels(tail);
    const auto left =
        static_cast<std::uint32_t>(site.element(0).size() - valueStart(site) + tail.size());
    EXPECT_FALSE(isAccepted(site.element(length.length(left)) + tail.bytes()));
}

INSTANTIATE_TEST_SUITE_P(Sites, LyingLength,
                         testing::Combine(testing::ValuesIn(kLengthSites),
                                          testing::ValuesIn(kHostileLengths)),
                         [](const auto& info) {
                             return test::caseName(std::get<0>(info.param).name) + "_" +
                                    test::caseName(std::get<1>(info.param).name);
                         });

TEST(OddLength, IsFollowedExactlyWithoutRounding) {
    // Odd lengths break the standard's rule but occur; a reader that rounds them up to even reads
    // the next element one byte late and loses Rows.
    DicomBuilder b;
    b.implicitElement(0x0009, 0x1001, "abc")
        .explicitElement(0x0010, 0x0010, "PN", "Doe")
        .explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
        .item("odd")
        .itemUndefined()
        .implicitElement(0x0008, 0x1150, "1.2.3")
        .itemDelimiter()
        .sequenceDelimiter()
        .explicitElement(0x0028, 0x0010, "US", u16(7))
        .explicitElement(0x7FE0, 0x0010, "OW", kPixels);
    SliceHeader record("memory");
    ASSERT_TRUE(isAccepted(b.bytes(), &record));
    EXPECT_EQ(record.patientName, "Doe");
    EXPECT_EQ(record.rows, 7);
}

// ---------------------------------------------------------------------------------------------
// The undefined length on values that are not sequences. Only SQ, UN, implicit elements and Pixel
// Data can hold items; a reader that scans any undefined-length value for a delimiter would accept
// these files, one that adds 0xFFFFFFFF to a 32-bit position steps back a byte and loops.

class UndefinedPlainValue : public testing::TestWithParam<const char*> {};

TEST_P(UndefinedPlainValue, RejectsTheFile) {
    const std::string vr = GetParam();
    for (const std::uint16_t element : {std::uint16_t{0x1001}, std::uint16_t{0x0010}}) {
        // (0009,1001) is skipped, (0028,0010) Rows would be decoded.
        const std::uint16_t group = element == 0x1001 ? 0x0009 : 0x0028;
        DicomBuilder b;
        b.explicitHeader(group, element, vr, kUndefinedLength).item("ab").sequenceDelimiter();
        geometryAndPixels(b);
        EXPECT_FALSE(isAccepted(b.bytes())) << vr << " on (" << group << "," << element << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(LongFormVrs, UndefinedPlainValue,
                         testing::Values("OB", "OD", "OF", "OL", "OV", "OW", "SV", "UC", "UR", "UT",
                                         "UV"));

// ---------------------------------------------------------------------------------------------
// Pixel Data whose length runs past the end: the walk stops at its header and does not look at
// the length, so the file is accepted; reading its pixel bytes gets what the file holds.

TEST(PixelDataPastTheEnd, IsAcceptedAndReadsOnlyWhatIsThere) {
    for (const std::uint32_t length : {0xFFFFFFF0u, 0x80000000u, 9u}) {
        DicomBuilder b;
        test::geometry(b.preamble(), 2, 2, 16)
            .explicitHeader(0x7FE0, 0x0010, "OW", length)
            .raw("ABCD");
        test::TempDir dir;
        b.writeTo(dir / "slice.dcm");
        SliceHeader record(dir / "slice.dcm");
        ASSERT_TRUE(record.parseDicomFile()) << length;
        EXPECT_EQ(record.pixelDataOffset, b.size() - 4);
        std::string buffer(record.sliceBytes(), '#');
        EXPECT_EQ(record.readPixelData(buffer.data(), buffer.size()), 4u);
        EXPECT_EQ(buffer, "ABCD####");
    }
}

// ---------------------------------------------------------------------------------------------
// Sequence structure: what has no end is rejected, what is only odd is read on. A skip that does
// not stop at the end of the file hangs or reads past it on the rejected ones.

struct StructureCase {
    const char* name;
    std::function<void(DicomBuilder&)> build;
    bool isAccepted;
    std::function<void(const SliceHeader&)> check = [](const SliceHeader&) {};
};

const StructureCase kStructureCases[] = {
    {"UN without delimiter",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0009, 0x1010, "UN", kUndefinedLength).itemUndefined().itemDelimiter();
     },
     false},
    {"implicit sequence without delimiter",
     [](DicomBuilder& b) { b.implicitHeader(0x0008, 0x1140, kUndefinedLength).item("abcd"); },
     false},
    {"inner sequence closed, outer not",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
             .itemUndefined()
             .explicitHeader(0x0008, 0x1155, "SQ", kUndefinedLength)
             .sequenceDelimiter()
             .itemDelimiter();
     },
     false},
    {"encapsulated icon pixels without delimiter inside an item",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0088, 0x0200, "SQ", kUndefinedLength)
             .itemUndefined()
             .explicitHeader(0x7FE0, 0x0010, "OB", kUndefinedLength)
             .item("frag");
     },
     false},
    {"Pixel Data as a sequence's item",
     [](DicomBuilder& b) {
         // Inside a sequence only items and delimiters may stand.
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
             .explicitElement(0x7FE0, 0x0010, "OW", kPixels);
     },
     false},
    {"stray delimiters with lengths at the top level",
     [](DicomBuilder& b) { b.sequenceDelimiter(4).raw("junk").itemDelimiter(2).raw("jj"); }, true},
    {"stray undefined item at the top level is read on",
     [](DicomBuilder& b) {
         b.itemUndefined()
             .explicitElement(0x0020, 0x0013, "IS", "5 ")
             .itemDelimiter()
             .sequenceDelimiter();
     },
     true, [](const SliceHeader& h) { EXPECT_EQ(h.instanceNumber, 5); }},
    {"a hundred thousand stray delimiters",
     [](DicomBuilder& b) {
         for (int i = 0; i < 100000; ++i) {
             b.sequenceDelimiter();
         }
     },
     true},
    {"ten thousand items of length 0",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength);
         for (int i = 0; i < 10000; ++i) {
             b.item("");
         }
         b.sequenceDelimiter();
     },
     true},
    {"empty undefined items and an empty defined sequence",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength)
             .itemUndefined()
             .itemDelimiter()
             .item("")
             .sequenceDelimiter()
             .explicitHeader(0x0008, 0x1115, "SQ", 0)
             .implicitHeader(0xFFFE, 0xE000, 0);
     },
     true},
};

void PrintTo(const StructureCase& c, std::ostream* os) {
    *os << c.name;
}

class SequenceStructure : public testing::TestWithParam<StructureCase> {};

TEST_P(SequenceStructure, EndsAsTheRulesSay) {
    DicomBuilder b;
    GetParam().build(b);
    geometryAndPixels(b);
    SliceHeader record("memory");
    ASSERT_EQ(isAccepted(b.bytes(), &record), GetParam().isAccepted);
    if (GetParam().isAccepted) {
        EXPECT_EQ(record.pixelDataOffset, b.size() - kPixels.size());
        EXPECT_EQ(record.rows, 2);
        GetParam().check(record);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SequenceStructure, testing::ValuesIn(kStructureCases),
                         test::NamedAfterCase());

// ---------------------------------------------------------------------------------------------
// Nesting 10,000 deep. The skip descends one level per undefined-length sequence; without its
// limit such a file overflows the stack (under AddressSanitizer long before 10,000 levels). The
// limit must fail the file, never clamp and read on.

struct NestingForm {
    const char* name;
    std::function<void(DicomBuilder&)> open;   // one level: a sequence and an item
    std::function<void(DicomBuilder&)> close;  // its delimiters
};

const NestingForm kNestingForms[] = {
    {"explicit SQ",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).itemUndefined();
     },
     [](DicomBuilder& b) { b.itemDelimiter().sequenceDelimiter(); }},
    {"implicit sequence",
     [](DicomBuilder& b) { b.implicitHeader(0x0008, 0x1140, kUndefinedLength).itemUndefined(); },
     [](DicomBuilder& b) { b.itemDelimiter().sequenceDelimiter(); }},
    {"UN",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0009, 0x1010, "UN", kUndefinedLength).itemUndefined();
     },
     [](DicomBuilder& b) { b.itemDelimiter().sequenceDelimiter(); }},
    {"encapsulated Pixel Data in items",
     [](DicomBuilder& b) {
         b.explicitHeader(0x7FE0, 0x0010, "OB", kUndefinedLength).itemUndefined();
     },
     [](DicomBuilder& b) { b.itemDelimiter().sequenceDelimiter(); }},
};

void PrintTo(const NestingForm& c, std::ostream* os) {
    *os << c.name;
}

class DeepNesting : public testing::TestWithParam<NestingForm> {};

std::string nested(const NestingForm& form, int depth, bool isClosed) {
    DicomBuilder b;
    // The outermost level is a plain sequence, so that nested Pixel Data is never top-level.
    b.explicitHeader(0x0008, 0x1140, "SQ", kUndefinedLength).itemUndefined();
    for (int i = 0; i < depth; ++i) {
        form.open(b);
    }
    if (isClosed) {
        for (int i = 0; i < depth; ++i) {
            form.close(b);
        }
        b.itemDelimiter().sequenceDelimiter();
    }
    geometryAndPixels(b);
    return b.bytes();
}

TEST_P(DeepNesting, TenThousandLevelsFailCleanly) {
    EXPECT_FALSE(isAccepted(nested(GetParam(), 10000, true)));
    EXPECT_FALSE(isAccepted(nested(GetParam(), 10000, false)));
}

TEST_P(DeepNesting, OrdinaryDepthsAreRead) {
    EXPECT_TRUE(isAccepted(nested(GetParam(), 8, true)));
}

INSTANTIATE_TEST_SUITE_P(Forms, DeepNesting, testing::ValuesIn(kNestingForms),
                         test::NamedAfterCase());

TEST(DeepNesting, DefinedLengthsAreSkippedWithoutDescending) {
    // Ten thousand sequences of defined length, each the only item of the one outside it: skipped
    // by the outer length in one move, so depth costs nothing and the file is read.
    constexpr int kDepth = 10000;
    std::vector<std::string> headers;
    std::uint32_t inner = 0;
    for (int i = 0; i < kDepth; ++i) {
        const std::string header =
            DicomBuilder().explicitHeader(0x0008, 0x1140, "SQ", inner + 8).bytes() +
            DicomBuilder().implicitHeader(0xFFFE, 0xE000, inner).bytes();
        inner += static_cast<std::uint32_t>(header.size());
        headers.push_back(header);
    }
    std::string bytes;
    for (auto it = headers.rbegin(); it != headers.rend(); ++it) {
        bytes += *it;
    }
    DicomBuilder tail;
    geometryAndPixels(tail);
    EXPECT_TRUE(isAccepted(bytes + tail.bytes()));
}

// ---------------------------------------------------------------------------------------------
// Every truncation of valid headers of each form: rejected while Pixel Data's header is
// incomplete, accepted with the same offset from then on. A read past the end of the bytes (which
// AddressSanitizer reports) or a skip that does not stop at the end fails this.

struct TruncatedForm {
    const char* name;
    std::function<void(DicomBuilder&)> build;
};

const TruncatedForm kTruncatedForms[] = {
    {"implicit with meta group",
     [](DicomBuilder& b) {
         b.preamble()
             .explicitElement(0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2\0", 18))
             .implicitElement(0x0020, 0x0032, "1\\2\\3")
             .implicitElement(0x0028, 0x0030, "0.5\\0.5")
             .implicitElement(0x0008, 0x0020, "20240101")
             .implicitElement(0x0028, 0x0010, u16(2))
             .implicitElement(0x7FE0, 0x0010, kPixels);
     }},
    {"UN and implicit sequences",
     [](DicomBuilder& b) {
         test::forms::unknownHoldingItems(b)
             .implicitHeader(0x0008, 0x1140, kUndefinedLength)
             .itemUndefined()
             .implicitHeader(0x0008, 0x1155, kUndefinedLength)
             .item("")
             .sequenceDelimiter()
             .itemDelimiter()
             .sequenceDelimiter()
             .explicitElement(0x7FE0, 0x0010, "OW", kPixels);
     }},
    {"TIFF preamble and encapsulated Pixel Data",
     [](DicomBuilder& b) {
         test::tiffPreamble(b)
             .explicitElement(0x0028, 0x0010, "US", u16(2))
             .explicitHeader(0x7FE0, 0x0010, "OB", kUndefinedLength)
             .item("")
             .item("JPEG")
             .sequenceDelimiter();
     }},
};

void PrintTo(const TruncatedForm& c, std::ostream* os) {
    *os << c.name;
}

class EveryTruncation : public testing::TestWithParam<TruncatedForm> {};

TEST_P(EveryTruncation, IsRejectedUntilPixelDataBegins) {
    DicomBuilder b;
    GetParam().build(b);
    SliceHeader full("memory");
    ASSERT_TRUE(isAccepted(b.bytes(), &full));
    for (std::size_t cut = 0; cut < b.size(); ++cut) {
        // A copy of exactly `cut` bytes, so that AddressSanitizer sees any read beyond them.
        const std::string prefix = b.bytes().substr(0, cut);
        SliceHeader record("memory");
        const bool accepted = isAccepted(prefix, &record);
        ASSERT_EQ(accepted, cut >= full.pixelDataOffset) << "cut at " << cut;
        if (accepted) {
            EXPECT_EQ(record.pixelDataOffset, full.pixelDataOffset);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryTruncation, testing::ValuesIn(kTruncatedForms),
                         test::NamedAfterCase());

}  // namespace
}  // namespace pelorin
