#pragma once

#include <limits>

namespace pelorin {

// What the volumes of a .vol that holds several one after the other (--4d) are along the fourth
// axis: time points, `timeStep` ms apart (NaN where the slices do not tell), or a list of volumes
// of no order in time (diffusion directions, echoes).
struct VolumeSeriesAxis {
    bool isTime = false;
    double timeStep = std::numeric_limits<double>::quiet_NaN();
};

}  // namespace pelorin
