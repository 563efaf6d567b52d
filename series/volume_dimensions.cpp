/*
 * Ranks the slices of a series by the value each has of one attribute, so that slices with equal
 * values share a rank. Each value is first turned into an array of integers, which a map can order
 * and compare exactly; the map then gives each distinct value its number, and a second pass over
 * the slices looks the numbers up. A single slice without the value ends the ranking.
 */
#include "series/volume_dimensions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace pelorin {

namespace {

// A value as whole numbers that compare as the values do.
using Key = std::array<std::int64_t, 5>;

// Fills the key and returns whether the slice has the value; the key counts only where it does.
// Clearing it first makes the places a dimension does not use equal in every slice.
bool keyOf(const SliceFields& slice, VolumeDimension dimension, Key& key) {
    const SliceDimensions& d = slice.dimensions();
    const FrameContent& frame = slice.frame();
    key = {};
    switch (dimension) {
        case VolumeDimension::kTemporalPositionIndex:
            key[0] = frame.temporalPositionIndex;
            return frame.has(FrameContent::kTemporalPositionIndex);
        case VolumeDimension::kTemporalPositionIdentifier:
            key[0] = d.temporalPositionIdentifier;
            return d.has(SliceDimensions::kTemporalPositionIdentifier);
        case VolumeDimension::kEchoNumber:
            key[0] = d.echoNumber;
            return d.has(SliceDimensions::kEchoNumber);
        case VolumeDimension::kDiffusion:
            // b-values a tenth apart are one; a b = 0 image has no direction.
            key[0] = std::llround(static_cast<double>(d.bValue) * 10.0);
            if (d.has(SliceDimensions::kGradientOrientation)) {
                // The 1 marks that a direction is given, so an image without one differs from an
                // image whose direction is stored as zeros.
                key[1] = 1;
                std::copy(d.gradientOrientation.begin(), d.gradientOrientation.end(),
                          key.begin() + 2);
            }
            return d.has(SliceDimensions::kBValue);
        case VolumeDimension::kAcquisitionNumber:
            key[0] = d.acquisitionNumber;
            return d.has(SliceDimensions::kAcquisitionNumber);
        case VolumeDimension::kStackId:
            key[0] = frame.stackId;
            return frame.has(FrameContent::kStackId);
    }
    return false;
}

}  // namespace

const std::vector<VolumeDimension>& volumeDimensions() {
    // Built at the first call and shared by later ones. A new dimension needs its place here as
    // well as its case in keyOf, which otherwise reports that no slice has it.
    static const std::vector<VolumeDimension> kAll = {
        VolumeDimension::kTemporalPositionIndex,
        VolumeDimension::kTemporalPositionIdentifier,
        VolumeDimension::kEchoNumber,
        VolumeDimension::kDiffusion,
        VolumeDimension::kAcquisitionNumber,
        VolumeDimension::kStackId,
    };
    return kAll;
}

bool isTemporal(VolumeDimension dimension) {
    return dimension == VolumeDimension::kTemporalPositionIndex ||
           dimension == VolumeDimension::kTemporalPositionIdentifier;
}

bool rankValues(const DicomSeries& series, VolumeDimension dimension,
                std::vector<std::uint32_t>& ranks, std::uint32_t& distinct) {
    std::vector<Key> keys(series.slices.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keyOf(*series.slices[i], dimension, keys[i])) {
            ranks.clear();
            distinct = 0;
            return false;
        }
    }
    // Each value's rank: by value, or by its first place for the diffusion.
    std::map<Key, std::uint32_t> rankOf;
    for (const Key& key : keys) {
        // emplace leaves a key that is already there alone, so a value keeps the number of its
        // first appearance: b-values 0, 1000, 0, 500 without directions get 0, 1, 0, 2.
        rankOf.emplace(key, static_cast<std::uint32_t>(rankOf.size()));
    }
    if (dimension != VolumeDimension::kDiffusion) {
        std::uint32_t next = 0;
        // The map runs through its keys in rising order, so this replaces the numbers of first
        // appearance: echo numbers 3, 1, 3, 2 end with the ranks 2, 0, 2, 1 and three distinct
        // values.
        for (auto& [key, rank] : rankOf) {
            rank = next++;
        }
    }
    ranks.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        ranks[i] = rankOf.at(keys[i]);
    }
    distinct = static_cast<std::uint32_t>(rankOf.size());
    return true;
}

}  // namespace pelorin
