#pragma once

#include <string_view>

#include "output/progress_sink.h"
#include "output/written_files.h"
#include "platform/output_file.h"

namespace pelorin {

// Adds `file`, closed complete, to `written` and tells the host of it: how every writer ends
// each of its files.
void recordOutput(WrittenFile file, WrittenFiles& written, ProgressSink& progress);

// Closes `file` and records it as `description` says, with the file's path and bytes.
void finishOutput(OutputFile& file, WrittenFile description, WrittenFiles& written,
                  ProgressSink& progress);

// Writes `text` untranslated into `description.path` and records the file as `description` says.
void writeTextOutput(WrittenFile description, std::string_view text, WrittenFiles& written,
                     ProgressSink& progress);

}  // namespace pelorin
