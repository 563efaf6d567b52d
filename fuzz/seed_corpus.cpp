// Writes the fuzzer's seed corpus into the folder given as its argument: one small file per
// header form the reader knows, so that mutation starts from every branch of the walk. The forms
// are those the walk's tests read (tests/support/header_forms.h), each followed by a slice's
// attributes and Pixel Data.
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"

namespace {

using pelorin::test::DicomBuilder;
using pelorin::test::fileMeta;
using pelorin::test::typicalAttributes;

// Ends a seed with Pixel Data of 8 bytes, which is one 2 x 2 frame at 2 bytes a sample. The header
// is in explicit VR whatever form the attributes before it took.
DicomBuilder& pixels(DicomBuilder& b) {
    return b.explicitElement(0x7FE0, 0x0010, "OW", "\x01\x02\x03\x04\x05\x06\x07\x08");
}

// The name becomes the file's name in the output folder, so two seeds must not share one. `build`
// is handed an empty builder and adds the whole file to it.
struct Seed {
    std::string name;
    std::function<void(DicomBuilder&)> build;
};

// Gives the seeds written out here, followed by one for each form in kReadThroughForms. The
// builder calls change the builder they are given and return it, which is why they can be nested
// or continued in a later statement.
std::vector<Seed> seeds() {
    std::vector<Seed> all = {
        {"explicit",
         [](DicomBuilder& b) { pixels(typicalAttributes(fileMeta(b.preamble()), true)); }},
        {"implicit",
         [](DicomBuilder& b) { pixels(typicalAttributes(fileMeta(b.preamble()), false)); }},
        {"no_preamble", [](DicomBuilder& b) { pixels(typicalAttributes(b, true)); }},
        {"short_zero_run",
         [](DicomBuilder& b) { pixels(typicalAttributes(b.preamble(4), false)); }},
        {"tiff_preamble",
         [](DicomBuilder& b) {
             // tiffPreamble stands in for b.preamble(); the rest is built as in the "explicit"
             // seed, so the two differ in their preamble alone.
             pixels(typicalAttributes(fileMeta(pelorin::test::tiffPreamble(b)), true));
         }},
        // Values that the decoders cannot split or complete: their warnings and clear bits.
        {"short_values",
         [](DicomBuilder& b) {
             // The empty date is shorter than the eight bytes formatDateValue needs, and the empty
             // sex gives readCharValue no first byte. "0.5" has no backslash to make a pair of
             // Pixel Spacing, and "400" lacks the two that a window value is split at.
             typicalAttributes(b, true)
                 .explicitElement(0x0010, 0x0030, "DA", "")
                 .explicitElement(0x0010, 0x0040, "CS", "")
                 .explicitElement(0x0028, 0x0030, "DS", "0.5")
                 .explicitElement(0x0028, 0x1051, "DS", "400");
             pixels(b);
         }},
        // A meta group naming a syntax the reader cannot read, and one naming a compressed one.
        {"big_endian_syntax",
         [](DicomBuilder& b) {
             // The length is given because the text ends in a zero byte, at which construction
             // from the bare literal would stop: 19 characters and the pad make 20. The data set
             // that follows is built by the same calls as in the "explicit" seed, so only this UID
             // speaks of big endian.
             b.preamble().explicitElement(0x0002, 0x0010, "UI",
                                          std::string("1.2.840.10008.1.2.2\0", 20));
             pixels(typicalAttributes(b, true));
         }},
        {"jpeg_lossless_syntax",
         [](DicomBuilder& b) {
             // This UID has 22 characters, an even length, so unlike the one above it needs no pad
             // byte.
             b.preamble().explicitElement(0x0002, 0x0010, "UI", "1.2.840.10008.1.2.4.70");
             pelorin::test::encapsulatedPixelData(typicalAttributes(b, true));
         }},
        {"encapsulated",
         [](DicomBuilder& b) {
             pelorin::test::encapsulatedPixelData(typicalAttributes(fileMeta(b.preamble()), true));
         }},
        {"implicit_pixel_data",
         [](DicomBuilder& b) {
             // Here the Pixel Data header itself is in implicit VR, unlike the "implicit" seed,
             // where pixels() writes an explicit one.
             typicalAttributes(b, false).implicitElement(0x7FE0, 0x0010, "\x01\x02\x03\x04");
         }},
        // Two frames of 2 x 2 with functional groups, sequences and items of both lengths, and
        // a mosaic of 4 tiles of 1 x 1.
        {"functional_groups",
         [](DicomBuilder& b) {
             using pelorin::test::u32;
             DicomBuilder position;
             position.explicitElement(0x0020, 0x0032, "DS", "1\\2\\3 ");
             DicomBuilder content;
             // Dimension Index Values holds two numbers in one element, so its value is 8 bytes,
             // the two 4-byte numbers joined.
             content.explicitElement(0x0020, 0x9056, "SH", "1 ")
                 .explicitElement(0x0020, 0x9057, "UL", u32(1))
                 .explicitElement(0x0020, 0x9157, "UL", u32(1) + u32(2));
             DicomBuilder frame;
             // The first sequence has undefined length (0xFFFFFFFF) and must be closed by a
             // delimiter. The second states its length, so it has none: the item's content plus 8
             // bytes for the item's own tag and length.
             frame.explicitHeader(0x0020, 0x9113, "SQ", 0xFFFFFFFF)
                 .item(position.bytes())
                 .sequenceDelimiter()
                 .explicitHeader(0x0020, 0x9111, "SQ",
                                 static_cast<std::uint32_t>(content.bytes().size() + 8))
                 .item(content.bytes());
             // The shared groups nest sequences and items of undefined length, so the delimiters
             // must close them innermost first. The per-frame sequence states its length instead,
             // as two items each with an 8-byte header. Two frames of 2 x 2 samples at 2 bytes
             // make the 16 bytes of Pixel Data.
             pelorin::test::geometry(fileMeta(b.preamble()), 2, 2, 16)
                 .explicitElement(0x0028, 0x0008, "IS", "2 ")
                 .explicitHeader(0x5200, 0x9229, "SQ", 0xFFFFFFFF)
                 .itemUndefined()
                 .explicitHeader(0x0028, 0x9110, "SQ", 0xFFFFFFFF)
                 .itemUndefined()
                 .explicitElement(0x0028, 0x0030, "DS", "0.5\\0.5 ")
                 .itemDelimiter()
                 .sequenceDelimiter()
                 .itemDelimiter()
                 .sequenceDelimiter()
                 .explicitHeader(0x5200, 0x9230, "SQ",
                                 static_cast<std::uint32_t>(2 * (frame.bytes().size() + 8)))
                 .item(frame.bytes())
                 .item(frame.bytes())
                 .explicitElement(0x7FE0, 0x0010, "OW", std::string(16, '\x05'));
         }},
        // Two frames of the dimensions that tell repeated volumes apart: at the top level, and
        // in the MR Diffusion macro with its gradient direction sequence inside.
        {"dimensions",
         [](DicomBuilder& b) {
             // These are doubles with their lowest byte first. The explicit count of 8 is needed
             // because the leading zero bytes would otherwise end the text at once.
             const std::string b1000("\x00\x00\x00\x00\x00\x40\x8F\x40", 8);  // 1000.0
             const std::string one("\x00\x00\x00\x00\x00\x00\xF0\x3F", 8);    // 1.0
             const std::string zero(8, '\0');
             DicomBuilder direction;
             // Three doubles, 24 bytes in all, make the direction (1, 0, 0).
             direction.explicitElement(0x0018, 0x9089, "FD", one + zero + zero);
             DicomBuilder diffusion;
             // The sequence length must follow the size of `direction`: an 8-byte element header
             // and 24 bytes of value make 32, and the item header brings it to 40.
             diffusion.explicitElement(0x0018, 0x9087, "FD", b1000)
                 .explicitHeader(0x0018, 0x9076, "SQ",
                                 static_cast<std::uint32_t>(direction.bytes().size() + 8))
                 .item(direction.bytes());
             DicomBuilder frame;
             frame.explicitHeader(0x0018, 0x9117, "SQ", 0xFFFFFFFF)
                 .item(diffusion.bytes())
                 .sequenceDelimiter();
             // Both per-frame items are the same bytes, so the two frames carry equal b-values and
             // directions.
             pelorin::test::geometry(fileMeta(b.preamble()), 2, 2, 16)
                 .explicitElement(0x0018, 0x0086, "IS", "2 ")
                 .explicitElement(0x0018, 0x1060, "DS", "40.5")
                 .explicitElement(0x0020, 0x0012, "IS", "1 ")
                 .explicitElement(0x0020, 0x0100, "IS", "3 ")
                 .explicitElement(0x0028, 0x0008, "IS", "2 ")
                 .explicitHeader(0x5200, 0x9230, "SQ",
                                 static_cast<std::uint32_t>(2 * (frame.bytes().size() + 8)))
                 .item(frame.bytes())
                 .item(frame.bytes())
                 .explicitElement(0x7FE0, 0x0010, "OW", std::string(16, '\x05'));
         }},
        {"mosaic",
         [](DicomBuilder& b) {
             // Element (0019,0010) names the owner of the private block 10, to which (0019,100A)
             // belongs, so it has to come first. The tile count of 4 splits the 2 x 2 image into
             // tiles of one sample.
             pelorin::test::geometry(fileMeta(b.preamble()), 2, 2, 16)
                 .explicitElement(0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY\\MOSAIC ")
                 .explicitElement(0x0019, 0x0010, "LO", "SIEMENS MR HEADER ")
                 .explicitElement(0x0019, 0x100A, "US", pelorin::test::u16(4))
                 .explicitElement(0x0020, 0x0032, "DS", "1\\2\\3 ")
                 .explicitElement(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0 ")
                 .explicitElement(0x0028, 0x0030, "DS", "0.5\\0.5 ")
                 .explicitElement(0x0018, 0x0088, "DS", "2 ");
             pixels(b);
         }},
        {"secondary_capture_localizer",
         [](DicomBuilder& b) {
             // The Image Type values and the SOP class reach different decoders,
             // readImageTypeValue and readSopClassValue, which both write to imageKinds; this seed
             // exercises the two on one record.
             pelorin::test::geometry(fileMeta(b.preamble()), 2, 2, 16)
                 .explicitElement(0x0008, 0x0008, "CS", "DERIVED\\SECONDARY\\LOCALIZER ")
                 .explicitElement(0x0008, 0x0016, "UI", "1.2.840.10008.5.1.4.1.1.7.4");
             pixels(b);
         }},
        {"report_without_pixels",
         [](DicomBuilder& b) { typicalAttributes(fileMeta(b.preamble()), true); }},
    };
    // The build function is copied into the new lambda, because that runs only later, in main,
    // when this loop is over. Each form supplies the start of the file, and explicit attributes
    // and Pixel Data follow it.
    for (const auto& form : pelorin::test::kReadThroughForms) {
        all.push_back({form.name, [build = form.build](DicomBuilder& b) {
                           pixels(typicalAttributes(build(b), true));
                       }});
    }
    return all;
}

}  // namespace

// Exits with 2 for a wrong argument count and 1 when an exception stops the writing; seeds written
// before that stay in the folder.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pelorin_fuzz_seeds FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        for (const Seed& seed : seeds()) {
            // A new builder for each seed, so that no bytes of one file run on into the next.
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
