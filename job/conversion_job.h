#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "job/conversion_host.h"
#include "job/conversion_mode.h"
#include "output/detached_header.h"
#include "output/modality_rescale.h"
#include "output/progress_sink.h"
#include "output/sidecar_export.h"
#include "output/volume_formats.h"
#include "output/written_file.h"
#include "platform/native_text.h"
#include "series/dicom_series.h"
#include "series/series_plan.h"

namespace pelorin {

struct SeriesFindings;  // job/series_job.h

// The window's conversion: lists, loads, orders and converts the series of `inputFolder` into
// files named after `outputBase`, as runSeriesJob does with nothing refused and no headers. The
// reader's lines for the warnings of its walks go to standard error, file after file, before
// anything is reported. `beforeWriting` hears the findings before anything is written and may
// stop the conversion (the host then says why). 0 when a writer has run to its end; -1 when no
// slice loaded, the mode is not 0 to 3, the host stopped it, or the conversion failed (the
// failure is reported through `errors`).
int runConversion(ConversionMode mode, const NativeText& inputFolder, const NativeText& outputBase,
                  ProgressSink& progress, ErrorReporter& errors,
                  const std::function<bool(const SeriesFindings&)>& beforeWriting = {});

// The writer under runSeriesJob: runs the writer of `mode` on a loaded, ordered series with the
// geometry and runs of its plan, measured already, and appends to `written` the description of
// each file as it is finished: 0 when the writer ran to its end, -1 when the mode is not 0 to 3
// or the conversion failed (reported through `errors`; `written` then holds the files finished
// before the failure, which stay). With SampleValues::Modality every block holds its samples'
// modality values; a series that cannot be rescaled (checkRescale) is reported as CannotRescale
// before anything is written.
// The volumes of modes 1 to 3 go into the files of `formats`.
int convertSeries(ConversionMode mode, const DicomSeries& series, const SeriesPlan& plan,
                  const NativeText& outputBase, ProgressSink& progress, ErrorReporter& errors,
                  WrittenFiles& written, SampleValues values, const VolumeFormats& formats = {});

// The same for mode volume with --4d: `series` holds `volumes` volumes one after the other,
// each in its order, of which `firstGeometry` measured the first alone (writeStackedVolumes).
int convertStackedVolumes(const DicomSeries& series, std::size_t volumes,
                          const VolumeSeriesAxis& axis, const SeriesGeometry& firstGeometry,
                          const NativeText& outputBase, ProgressSink& progress,
                          ErrorReporter& errors, WrittenFiles& written, SampleValues values,
                          const VolumeFormats& formats = {});

// After convertSeries: writes a detached header of `format` beside every data file in
// `written` and adds the headers to it. Appends to `notes` why a header was left out, one line
// each. False when a header cannot be written, after reporting it through `errors` like any
// output of the conversion.
bool addDetachedHeaders(HeaderFormat format, WrittenFiles& written, ProgressSink& progress,
                        ErrorReporter& errors, std::vector<std::string>& notes);

// After convertSeries: writes the JSON sidecar of every volume in `written` and adds them to
// it. False when one cannot be written, after reporting it through `errors`.
bool addSidecars(const DicomSeries& series, WrittenFiles& written, ProgressSink& progress,
                 ErrorReporter& errors, const SidecarOptions& options);

// After convertSeries: writes the preview picture of every volume in `written` and adds them to
// it; `notes` hears of volumes it cannot picture. False when one cannot be written, after
// reporting it through `errors`.
bool addPreviews(const DicomSeries& series, WrittenFiles& written, ProgressSink& progress,
                 ErrorReporter& errors, std::vector<std::string>& notes);

}  // namespace pelorin
