/*
 * Ends an output file: its path and byte count go into its description, which is appended to the
 * list and then passed on to the progress sink.
 */
#include "output/written_file.h"

#include <utility>

namespace pelorin {

void recordOutput(WrittenFile file, WrittenFiles& written, ProgressSink& progress) {
    written.push_back(file);
    progress.outputWritten(file.path, file.bytes);
}

void finishOutput(OutputFile& file, WrittenFile description, WrittenFiles& written,
                  ProgressSink& progress) {
    // The path and bytes the caller put in the description are overwritten by the file's own.
    file.close();
    description.path = file.path();
    description.bytes = file.bytesWritten();
    recordOutput(std::move(description), written, progress);
}

void writeTextOutput(WrittenFile description, std::string_view text, WrittenFiles& written,
                     ProgressSink& progress) {
    OutputFile file(description.path);
    file.write(text.data(), text.size());
    finishOutput(file, std::move(description), written, progress);
}

}  // namespace pelorin
