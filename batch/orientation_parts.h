#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/batch_names.h"
#include "job/series_settings.h"
#include "series/orientation_groups.h"
#include "series/series_catalogue.h"

namespace pelorin {

// One orientation of a series that a batch converts as a series of its own.
struct OrientationPart {
    // The series' key and the part's label, "KEY (axial)": the key of the part's name record,
    // claims and name.
    std::string key;
    // The patient axis the normal leans to most, "axial" (head to foot), "coronal" (front to
    // back) or "sagittal" (left to right), with "-2", "-3", ... from the second part of a word on.
    std::string label;
    OrientationGroup group;
};

// The series of a batch converted part by part, by their places in the catalogue.
using OrientationSplits = std::unordered_map<std::size_t, std::vector<OrientationPart>>;

// The series of the catalogue that a batch converting by `settings` converts as one series an
// orientation: those whose slices, all placed, lie in several orientations (orientationGroupsOf,
// the slices --skip leaves out aside), where a conversion refuses them: in the modes of volumes,
// without --as-stored.
OrientationSplits orientationSplitsOf(const SeriesCatalogue& catalogue,
                                      const SeriesSettings& settings);

// "axial", "coronal" or "sagittal": the patient axis of the normal's largest part (z, y or x),
// the first of them on a tie.
const char* orientationWord(const Vector3& normal);

// The labels of orientations by their normals, in their order, as OrientationPart::label.
std::vector<std::string> orientationLabels(const std::vector<Vector3>& normals);

// Names the parts of the split series, each the series' name with "_" and its label (its leaf
// cut where it would leave no room for the writers' suffixes), and makes the owners of all
// names anew (nameTreeSeries); a split series then keeps its own name no more. A series that
// does not keep its own name, or one a part of which would take the key of another series of the
// tree, is not split: it fails as a whole.
void nameOrientationParts(std::unordered_map<std::string, BatchName>& names,
                          OrientationSplits& splits, const SeriesCatalogue& catalogue);

// The part as a series of its own: the series' facts, the part's slices in their order and the
// folders that hold them, under the part's key.
CataloguedSeries partSeries(const CataloguedSeries& whole, const OrientationPart& part);

}  // namespace pelorin
