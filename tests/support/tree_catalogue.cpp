/*
 * Builds a catalogue of the DICOM series in a folder tree, then writes it to an index file or
 * hands out one series in the form the writers take. The catalogue comes first, since both other
 * functions only read it.
 */
#include "tests/support/tree_catalogue.h"

#include "dicom/dicom_directory.h"
#include "series/frame_slices.h"

namespace pelorin::test {

void writeIndex(const std::filesystem::path& file, const SeriesCatalogue& catalogue,
                const std::vector<IndexCount>& counts) {
    IndexWriter writer(file, catalogue.root());
    // The counts follow after the last slice record, and finish() comes last.
    for (const CataloguedSeries& series : catalogue.series()) {
        for (const SliceRecord& record : series.slices) {
            writer.add(record, series.facts, transferSyntaxOf(series.facts, record));
        }
    }
    for (const IndexCount& count : counts) {
        writer.addCount(count.name, count.value);
    }
    writer.finish();
}

SeriesCatalogue catalogueTree(const std::filesystem::path& root, CatalogueCounts* counts) {
    SeriesCatalogue catalogue(root);
    CatalogueCounts made;
    made.walk = walkTree(root, [&](const TreeFile& file) {
        // Parsed before the directory check, so a DICOMDIR is counted as a directory whether or
        // not its parse failed.
        SliceHeader header(file.path);
        const bool isSlice = !header.parseDicomFileFailure().has_value();
        if (isDicomDirectory(header)) {
            ++made.directories;
        } else if (!isSlice) {
            ++made.notSlices;
        } else {
            const SeriesFacts facts = seriesFactsOf(header);
            // One file can yield several records, which share the facts read once from its header.
            for (SliceRecord& record :
                 sliceRecordsOf(header, file.relative, header.modifiedNanoseconds)) {
                catalogue.add(std::move(record), facts);
            }
        }
    });
    if (counts != nullptr) {
        *counts = made;
    }
    return catalogue;
}

DicomSeries cataloguedSeries(const SeriesCatalogue& catalogue, std::size_t index) {
    // An index past the last series throws std::out_of_range from at().
    DicomSeries made =
        dicomSeriesOf(catalogue.series().at(index), catalogue.root(), {}, catalogue.origin());
    made.filePaths.reserve(made.slices.size());
    for (const auto& slice : made.slices) {
        made.filePaths.push_back(slice->filePath());
    }
    return made;
}

}  // namespace pelorin::test
