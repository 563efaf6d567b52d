#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "job/conversion_host.h"
#include "job/conversion_mode.h"
#include "output/detached_header.h"
#include "output/modality_rescale.h"
#include "output/progress_sink.h"
#include "output/written_file.h"
#include "platform/native_text.h"
#include "series/dicom_series.h"
#include "series/series_plan.h"

namespace pelorin {

// The window's conversion: lists, loads, orders and converts the series of `inputFolder` into
// files named after `outputBase`, as runSeriesJob does with nothing refused and no headers. The
// reader's lines for the warnings of its walks go to standard error, file after file, before
// anything is reported. 0 when a writer has run to its end; -1 when no slice loaded, the mode is
// not 0 to 3, or the conversion failed (the failure is reported through `errors`).
int runConversion(ConversionMode mode, const NativeText& inputFolder, const NativeText& outputBase,
                  ProgressSink& progress, ErrorReporter& errors);

// The steps under runSeriesJob, for a series that is loaded and ordered already (a lent series,
// one of a catalogue):
// lists `inputFolder` and loads and orders its slices, writing nothing (the host tells what it
// finds of the warnings counted in each record and of series.listing and series.skipped); false,
// after the no-slice report, when none loads. The slices and skipped entries keep their paths;
// series.filePaths keeps only the listing's count (as many empty paths), so that a large
// folder's paths are not held twice.
bool loadConversionSeries(const NativeText& inputFolder, DicomSeries& series,
                          ErrorReporter& errors);
// Measures a loaded, ordered series, runs the writer of `mode` on it and appends to `written` the
// description of each file as it is finished: 0 when the writer ran to its end, -1 when the
// mode is not 0 to 3 or the conversion failed (reported through `errors`; `written` then holds
// the files finished before the failure, which stay). With SampleValues::Modality every block
// holds its samples' modality values; a series that cannot be rescaled (checkRescale) is
// reported as CannotRescale before anything is written.
int convertSeries(ConversionMode mode, const DicomSeries& series, const NativeText& outputBase,
                  ProgressSink& progress, ErrorReporter& errors, WrittenFiles& written,
                  SampleValues values = SampleValues::Stored);
// The same with the geometry and runs of the series' plan, measured already.
int convertSeries(ConversionMode mode, const DicomSeries& series, const SeriesPlan& plan,
                  const NativeText& outputBase, ProgressSink& progress, ErrorReporter& errors,
                  WrittenFiles& written, SampleValues values);

// After convertSeries: writes a detached header of `format` beside every data file in
// `written` and adds the headers to it. Appends to `notes` why a header was left out, one line
// each. False when a header cannot be written, after reporting it through `errors` like any
// output of the conversion.
bool addDetachedHeaders(HeaderFormat format, WrittenFiles& written, ProgressSink& progress,
                        ErrorReporter& errors, std::vector<std::string>& notes);

}  // namespace pelorin
