/*
 * Lets a series whose slices lie in several orientations be converted as several series.
 * orientationSplitsOf finds such series and labels their parts, nameOrientationParts then gives
 * the parts output names or drops a split that cannot be named, and partSeries builds what is
 * converted for one part. The splits refer to series by their place in the catalogue, so the same
 * catalogue, unchanged, has to serve all the steps.
 */
#include "batch/orientation_parts.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "batch/name_pattern.h"

namespace pelorin {

namespace {

// The parts of a series, labelled by their normals.
std::vector<OrientationPart> partsOf(const std::string& key, std::vector<OrientationGroup> groups) {
    // The normals are copied out first, since the groups are moved into the parts below.
    std::vector<Vector3> normals;
    for (const OrientationGroup& group : groups) {
        normals.push_back(group.normal);
    }
    std::vector<std::string> labels = orientationLabels(normals);
    std::vector<OrientationPart> parts;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // Braced initialisers are evaluated left to right, so the key is built from the label
        // before the label is moved away.
        parts.push_back(OrientationPart{key + " (" + labels[i] + ")", std::move(labels[i]),
                                        std::move(groups[i])});
    }
    return parts;
}

}  // namespace

OrientationSplits orientationSplitsOf(const SeriesCatalogue& catalogue,
                                      const SeriesSettings& settings) {
    OrientationSplits splits;
    if (settings.mode == kMultiRaw || settings.asStored || !settings.refuses) {
        return splits;
    }
    const auto& series = catalogue.series();
    for (std::size_t i = 0; i < series.size(); ++i) {
        std::vector<OrientationGroup> groups =
            orientationGroupsOf(series[i], settings.skippedKinds);
        if (!groups.empty()) {
            splits.emplace(i, partsOf(series[i].key, std::move(groups)));
        }
    }
    return splits;
}

const char* orientationWord(const Vector3& normal) {
    // The sign is dropped, so a normal and its opposite get the same word. For (0, -0.8, 0.6), y
    // is 0.8 and beats z, which gives "coronal".
    const double x = std::fabs(normal[0]);
    const double y = std::fabs(normal[1]);
    const double z = std::fabs(normal[2]);
    if (z >= y && z >= x) {
        return "axial";
    }
    return y >= x ? "coronal" : "sagittal";
}

std::vector<std::string> orientationLabels(const std::vector<Vector3>& normals) {
    std::vector<std::string> labels;
    std::unordered_map<std::string, std::size_t> counts;  // by word
    for (const Vector3& normal : normals) {
        const std::string word = orientationWord(normal);
        // Counted per word: normals that are axial, coronal and axial again give "axial",
        // "coronal" and "axial-2".
        const std::size_t count = ++counts[word];
        labels.push_back(count == 1 ? word : word + "-" + std::to_string(count));
    }
    return labels;
}

void nameOrientationParts(std::unordered_map<std::string, BatchName>& names,
                          OrientationSplits& splits, const SeriesCatalogue& catalogue) {
    for (auto split = splits.begin(); split != splits.end();) {
        const std::string& key = catalogue.series().at(split->first).key;
        const BatchName& whole = names.at(key);
        // A key is a UID as the files give it: a part must not take another series' key, and
        // with it that series' name and files.
        const bool isKeyTaken =
            std::any_of(split->second.begin(), split->second.end(),
                        [&](const OrientationPart& part) { return names.count(part.key) != 0; });
        // By now `names` also holds the parts that earlier turns of this loop added, so two splits
        // cannot share a part's key either.
        if (!whole.isOwn(key) || isKeyTaken) {
            // erase returns the next split, which is why this branch skips the increment at the
            // loop's end.
            split = splits.erase(split);
            continue;
        }
        const std::string folder = folderPartOf(whole.name);
        const std::string leaf = leafOf(whole.name);
        for (const OrientationPart& part : split->second) {
            const std::string suffix = "_" + part.label;
            // The suffix is kept whole and the leaf gives way: "_axial" takes 6 bytes, which
            // leaves the leaf kNameBytes - 7.
            const std::size_t room = kNameBytes - 1 - suffix.size();
            names[part.key] = BatchName{
                folder + (leaf.size() > room ? safeNameText(leaf, room) : leaf) + suffix, {}};
        }
        ++split;
    }
    assignNameOwners(names);
    // A split series is converted under its parts' names alone: what a walk converted ahead of
    // it whole, before it met all its slices, goes as a claim of a series that does not keep the
    // name.
    for (const auto& [index, parts] : splits) {
        // Has to follow assignNameOwners, which would otherwise give the split series an owner
        // again.
        names.at(catalogue.series().at(index).key).ownerKey.clear();
    }
}

CataloguedSeries partSeries(const CataloguedSeries& whole, const OrientationPart& part) {
    CataloguedSeries series;
    series.key = part.key;
    series.facts = whole.facts;
    std::unordered_set<NativeText> folders;
    // The group's places index the slices of `whole`, so it has to be the very series the part was
    // split from.
    for (const std::size_t place : part.group.slices) {
        const SliceRecord& slice = whole.slices[place];
        series.slices.push_back(slice);
        // Each folder is listed once, at the first slice that lies in it.
        if (folders.emplace(NativeText(slice.folderText())).second) {
            series.folders.push_back(slice.folder());
        }
    }
    return series;
}

}  // namespace pelorin
