// Writes the fuzzer's seed corpus into the folder given as its argument: one small file per
// header form the reader knows, so that mutation starts from every branch of the walk.
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/dicom_builder.h"

namespace {

using pelorin::test::DicomBuilder;
using pelorin::test::kUndefined;
using pelorin::test::u16;
using pelorin::test::u32;

DicomBuilder& explicitMeta(DicomBuilder& b) {
    return b.explicitElement(0x0002, 0x0000, "UL", u32(28))
        .explicitElement(0x0002, 0x0010, "UI", std::string("1.2.840.10008.1.2\0", 18));
}

// Every decoded attribute once, in explicit or implicit VR.
DicomBuilder& attributes(DicomBuilder& b, bool isExplicit) {
    auto element = [&](std::uint16_t g, std::uint16_t e, const char* vr, std::string value) {
        if (isExplicit) {
            b.explicitElement(g, e, vr, value);
        } else {
            b.implicitElement(g, e, value);
        }
    };
    element(0x0008, 0x0005, "CS", "ISO_IR 100");
    element(0x0008, 0x0020, "DA", "20240101");
    element(0x0008, 0x0060, "CS", "CT");
    element(0x0010, 0x0010, "PN", "Doe^John");
    element(0x0010, 0x0030, "DA", "");
    element(0x0010, 0x0040, "CS", "F ");
    element(0x0018, 0x0050, "DS", "1.25");
    element(0x0018, 0x0088, "DS", "1.25");
    element(0x0020, 0x000E, "UI", std::string("1.2.3\0", 6));
    element(0x0020, 0x0011, "IS", "3 ");
    element(0x0020, 0x0013, "IS", "42");
    element(0x0020, 0x0032, "DS", "-125.0\\-125.0\\-300.5 ");
    element(0x0020, 0x1041, "DS", "-300.5");
    element(0x0028, 0x0002, "US", u16(1));
    element(0x0028, 0x0004, "CS", "MONOCHROME2 ");
    element(0x0028, 0x0010, "US", u16(2));
    element(0x0028, 0x0011, "US", u16(2));
    element(0x0028, 0x0030, "DS", "0.5\\0.5 ");
    element(0x0028, 0x0100, "US", u16(16));
    element(0x0028, 0x0101, "US", u16(12));
    element(0x0028, 0x0102, "US", u16(11));
    element(0x0028, 0x0103, "US", u16(1));
    element(0x0028, 0x1050, "DS", "40\\50\\60 ");
    element(0x0028, 0x1051, "DS", "400");
    element(0x0028, 0x1052, "DS", "-1024 ");
    element(0x0028, 0x1053, "DS", "1 ");
    return b;
}

DicomBuilder& pixels(DicomBuilder& b) {
    return b.explicitElement(0x7FE0, 0x0010, "OW", "\x01\x02\x03\x04\x05\x06\x07\x08");
}

struct Seed {
    const char* name;
    std::function<void(DicomBuilder&)> build;
};

const std::vector<Seed> kSeeds = {
    {"explicit",
     [](DicomBuilder& b) {
         explicitMeta(b.preamble());
         pixels(attributes(b, true));
     }},
    {"implicit",
     [](DicomBuilder& b) {
         explicitMeta(b.preamble());
         pixels(attributes(b, false));
     }},
    {"no_preamble", [](DicomBuilder& b) { pixels(attributes(b, true)); }},
    {"short_zero_run", [](DicomBuilder& b) { pixels(attributes(b.preamble(4), false)); }},
    {"tiff_preamble",
     [](DicomBuilder& b) {
         b.raw(std::string("II*\0", 4)).raw(std::string(124, 'x')).raw("DICM");
         pixels(attributes(explicitMeta(b), true));
     }},
    {"long_form_vrs",
     [](DicomBuilder& b) {
         b.explicitElement(0x0008, 0x0119, "UT", "long text ")
             .explicitElement(0x0009, 0x1001, "OF", std::string(8, '\x7f'))
             .explicitElement(0x0009, 0x1002, "UC", "uc");
         pixels(attributes(b, true));
     }},
    {"sq_defined_items",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefined)
             .item(DicomBuilder().explicitElement(0x0008, 0x1150, "UI", "1.2").bytes())
             .item("odd")
             .sequenceDelimiter();
         pixels(attributes(b, true));
     }},
    {"sq_undefined_items",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefined)
             .itemUndefined()
             .explicitElement(0x0008, 0x1150, "UI", "1.2.3")
             .itemDelimiter()
             .itemUndefined()
             .itemDelimiter()
             .sequenceDelimiter();
         pixels(attributes(b, true));
     }},
    {"sq_empty",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0008, 0x1140, "SQ", kUndefined).sequenceDelimiter();
         pixels(attributes(b, true));
     }},
    {"sq_defined_length",
     [](DicomBuilder& b) {
         b.explicitElement(0x0008, 0x1140, "SQ",
                           DicomBuilder().item("abcd").itemUndefined().itemDelimiter().bytes());
         pixels(attributes(b, true));
     }},
    {"sq_implicit",
     [](DicomBuilder& b) {
         b.implicitHeader(0x0008, 0x1140, kUndefined)
             .itemUndefined()
             .implicitElement(0x0008, 0x1150, "1.2")
             .itemDelimiter()
             .sequenceDelimiter();
         pixels(attributes(b, false));
     }},
    {"un_undefined",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0009, 0x1010, "UN", kUndefined)
             .itemUndefined()
             .implicitElement(0x0009, 0x1011, "abcd")
             .itemDelimiter()
             .item("xy")
             .sequenceDelimiter();
         pixels(attributes(b, true));
     }},
    {"sq_nested_icon",
     [](DicomBuilder& b) {
         b.explicitHeader(0x0088, 0x0200, "SQ", kUndefined)
             .itemUndefined()
             .explicitElement(0x0028, 0x0010, "US", u16(64))
             .explicitHeader(0x0008, 0x9215, "SQ", kUndefined)
             .itemUndefined()
             .explicitElement(0x0028, 0x0011, "US", u16(64))
             .itemDelimiter()
             .sequenceDelimiter()
             .explicitElement(0x7FE0, 0x0010, "OB", "icon")
             .explicitHeader(0x7FE0, 0x0010, "OB", kUndefined)
             .item("")
             .item("frag")
             .sequenceDelimiter()
             .itemDelimiter()
             .sequenceDelimiter();
         pixels(attributes(b, true));
     }},
    {"top_level_delimiters",
     [](DicomBuilder& b) {
         b.itemDelimiter().sequenceDelimiter().itemUndefined();
         pixels(attributes(b, true));
     }},
    {"encapsulated",
     [](DicomBuilder& b) {
         attributes(explicitMeta(b.preamble()), true)
             .explicitHeader(0x7FE0, 0x0010, "OB", kUndefined)
             .item("")
             .item("JPEGDATA")
             .sequenceDelimiter();
     }},
    {"implicit_pixel_data",
     [](DicomBuilder& b) {
         attributes(b, false).implicitElement(0x7FE0, 0x0010, "\x01\x02\x03\x04");
     }},
    {"report_without_pixels",
     [](DicomBuilder& b) { attributes(explicitMeta(b.preamble()), true); }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pelorin_fuzz_seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        for (const Seed& seed : kSeeds) {
            DicomBuilder b;
            seed.build(b);
            b.writeTo(folder / seed.name);
        }
    } catch (const std::exception& e) {
        std::cerr << "pelorin_fuzz_seeds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
