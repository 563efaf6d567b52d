#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "job/conversion_mode.h"
#include "output/detached_header.h"
#include "output/modality_rescale.h"
#include "output/sidecar_export.h"
#include "output/slice_copier.h"
#include "output/volume_formats.h"
#include "series/slice_order.h"

namespace pelorin {

// How one series is converted, by the single-folder command, by each series of a batch and by
// the window alike.
struct SeriesSettings {
    ConversionMode mode = kMultiRaw;
    std::vector<HeaderFormat> headers;
    VolumeFormats formats;                  // the files of each volume
    std::optional<SidecarOptions> sidecar;  // a JSON sidecar beside each volume
    bool preview = false;                   // a picture beside each volume
    SliceOrder order = SliceOrder::InstanceNumber;
    SampleValues values = SampleValues::Stored;
    bool asStored = false;  // refusals become warnings, all but the cap on fill blocks
    // Mode volume: the volumes of a series that covers its positions several times one after
    // the other in one .vol, described by one 4-D header.
    bool fourDimensional = false;
    // False: nothing is refused, not even the cap on fill blocks; the writers report what they
    // cannot do as failures (the window converts so).
    bool refuses = true;
    // The kinds of slice left out before the series is planned (image_kind bits): localizers,
    // derived or secondary images; none by default.
    std::uint8_t skippedKinds = 0;
    // The copy path of this conversion's writers; the process's (copyPath) when empty.
    std::optional<CopyPath> copyPath;
};

}  // namespace pelorin
