// Writes the index reader's seed corpus into the folder given: an index as the walk writes one,
// with lines of every kind and every named field of a slice line, for the fuzzer to vary.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "dicom/image_kinds.h"
#include "platform/native_text.h"
#include "series/index_file.h"
#include "series/slice_record.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelorin_index_seeds FOLDER\n");
        return 2;
    }
    using namespace pelorin;
    try {
        const std::filesystem::path folder = argv[1];
        // An existing folder is no error. The folder has to be there before the writer, whose file
        // lies inside it.
        std::filesystem::create_directories(folder);
        IndexWriter writer(folder / "index-seed.index", "/tree");
        SeriesFacts facts;
        facts.seriesInstanceUid = "2.25.1";
        facts.studyInstanceUid = "2.25.2";
        facts.modality = "MR";
        facts.transferSyntaxUid = "1.2.840.10008.1.2.1";
        facts.seriesNumber = 3;
        // The three slices differ on purpose: the first has no frame part, the second has one and
        // a transfer syntax other than its series', the third has one and image kinds.
        for (int k = 0; k < 3; ++k) {
            SliceRecord record;
            // The space, slash and percent sign give the fuzzer a path of more than plain letters.
            record.relativePath = nativeFromAscii("a b/IM" + std::to_string(k) + "%.dcm");
            record.instanceNumber = k + 1;
            record.imagePosition = {0.5, -1.25, 2.0 * k};
            record.imageOrientation = {1, 0, 0, 0, 1, 0};
            record.presentFlags = 0xff;
            if (k > 0) {
                FrameFields& frame = record.framePart.set();
                frame.frame.frameNumber = static_cast<std::uint32_t>(k);
                frame.frame.stackId = 1;
                frame.rowStride = 16;
                // Each dimension flagged as present here is given its value just below; the two
                // lists must change together.
                frame.dimensions.present = SliceDimensions::kBValue | SliceDimensions::kEchoNumber |
                                           SliceDimensions::kGradientOrientation;
                frame.dimensions.bValue = 1000.0f;
                frame.dimensions.echoNumber = static_cast<std::int16_t>(k);
                frame.dimensions.gradientOrientation = {30000, 0, -30000};
            }
            record.imageKinds = k == 2 ? image_kind::kLocalizer | image_kind::kDerived : 0;
            // Only slice 1 departs from the syntax in the series facts, so the seed holds both
            // cases.
            writer.add(record, facts, k == 1 ? "1.2.840.10008.1.2.4.50" : facts.transferSyntaxUid);
        }
        writer.addCount("not DICOM", 2);
        writer.addUnreadable(true, "locked");
        writer.addUnreadable(false, "b/broken.dcm");
        // Finishing comes after the last line is added, and inside the try, so that an exception
        // thrown here also ends the program with status 1.
        writer.finish();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "pelorin_index_seeds: %s\n", failure.what());
        return 1;
    }
    return 0;
}
