/*
 * Puts the slices in their final order, then measures geometry, runs and repeated volumes in it
 * and hands them all to the checks.
 */
#include "series/series_plan.h"

#include "series/position_order.h"
#include "series/series_checks.h"
#include "series/series_loading.h"
#include "series/slice_runs.h"

namespace pelorin {

SeriesPlan planSeries(DicomSeries& series, SliceOrder order) {
    orderSeries(series);
    if (order == SliceOrder::Position) {
        orderByPosition(series);
    }
    SeriesPlan plan;
    // Geometry keeps values by slice place, so no reordering may follow.
    plan.geometry = seriesGeometry(series);
    findSliceRuns(series, plan.geometry, plan.runs);
    plan.volumes = findRepeatedVolumes(series, plan.geometry);
    plan.findings = checkSeries({series, plan.geometry, plan.runs, plan.volumes});
    return plan;
}

}  // namespace pelorin
