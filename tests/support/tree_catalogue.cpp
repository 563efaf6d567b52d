/*
 * Walks a tree, parses each file it is given and sorts it into one of three outcomes: catalogued,
 * DICOM directory or not a slice.
 */
#include "tests/support/tree_catalogue.h"

#include "dicom/dicom_directory.h"

namespace pelorin::test {

SeriesCatalogue catalogueTree(const std::filesystem::path& root, CatalogueCounts* counts) {
    SeriesCatalogue catalogue(root);
    CatalogueCounts made;
    made.walk = walkTree(root, [&](const TreeFile& file) {
        SliceHeader header(file.path);
        const bool isSlice = !header.parseDicomFileFailure().has_value();
        // Asked before the parse result is looked at, so a directory file counts as one whether or
        // not it parsed.
        if (isDicomDirectory(header)) {
            ++made.directories;
        } else if (!isSlice) {
            ++made.notSlices;
        } else {
            catalogue.add(header, std::filesystem::path(file.relative), header.modifiedNanoseconds);
        }
    });
    if (counts != nullptr) {
        *counts = made;
    }
    return catalogue;
}

}  // namespace pelorin::test
