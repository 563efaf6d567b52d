#include "output/detached_header_export.h"

#include <algorithm>
#include <utility>

#include "platform/native_text.h"

namespace pelorin {

namespace {

bool isDataFile(const WrittenFile& file) {
    return file.kind == WrittenKind::RawSlice || file.kind == WrittenKind::Volume;
}

DataFileLayout layoutOf(const WrittenFile& file) {
    DataFileLayout layout;
    layout.columns = file.columns;
    layout.rows = file.rows;
    // A .raw is a single 2-D slice.
    const std::uint64_t volumes = file.volumes > 0 ? file.volumes : 1;
    layout.slices =
        file.kind == WrittenKind::Volume ? static_cast<std::uint32_t>(file.slices / volumes) : 0;
    layout.volumes = static_cast<std::uint32_t>(volumes);
    layout.volumeAxis = file.volumeAxis;
    layout.columnPitch = file.columnPitch;
    layout.rowPitch = file.rowPitch;
    layout.placement = file.placement;
    layout.bytesPerPixel = file.samples.bytesPerSample;
    layout.pixelRepresentation = file.samples.isSigned ? 1 : 0;
    layout.samplesPerPixel = file.samples.samplesPerPixel;
    layout.planarConfiguration = file.samples.planarConfiguration;
    layout.isRgb = file.samples.isRgb && file.samples.samplesPerPixel == 3;
    if (file.hasStoredRescale) {
        layout.storedRescale = std::array<double, 2>{file.rescaleSlope, file.rescaleIntercept};
    }
    return layout;
}

// The data file's path with what follows the last full stop of its name replaced by the
// header's extension, in the path's own text: beside "out/scan_2.vol", "out/scan_2.nhdr", and
// beside "out/.vol" (an output base that names only a folder), "out/.nhdr".
std::filesystem::path headerPathOf(const std::filesystem::path& data, HeaderFormat format) {
    const auto& text = data.native();
    const std::size_t nameStart = text.size() - data.filename().native().size();
    const std::size_t dot = text.rfind('.');
    const std::size_t cut = dot != text.npos && dot >= nameStart ? dot : text.size();
    return std::filesystem::path(text.substr(0, cut) + nativeFromAscii(headerExtension(format)));
}

std::string fileNameOf(const std::filesystem::path& path) {
    const auto name = path.filename().u8string();
    return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}

// The data files whose headers give a spacing of 1 for want of one, grouped by the axes
// concerned: one note per group, naming its first file, not one per slice of a raw series.
class UnknownSpacings {
  public:
    void add(const WrittenFile& data, const DataFileLayout& layout) {
        const auto axes = axesWithoutSpacing(layout);
        if (axes.empty()) {
            return;
        }
        std::string names;
        for (std::size_t k = 0; k < axes.size(); ++k) {
            names += (k == 0 ? "" : k + 1 == axes.size() ? " and " : ", ") + axes[k];
        }
        auto group = std::find_if(groups_.begin(), groups_.end(),
                                  [&](const Group& g) { return g.axes == names; });
        if (group == groups_.end()) {
            groups_.push_back({names, fileNameOf(data.path), 0});
            group = groups_.end() - 1;
        }
        ++group->files;
    }

    void tell(HeaderFormat format, std::vector<std::string>& notes) const {
        for (const Group& group : groups_) {
            const bool isOne = group.files == 1;
            notes.push_back(group.firstFile +
                            (isOne ? "" : " and " + std::to_string(group.files - 1) + " more") +
                            ": no " + group.axes + " spacing is known; " +
                            (isOne ? "its " : "their ") + formatName(format) + " header" +
                            (isOne ? " gives" : "s give") + " 1");
        }
    }

  private:
    struct Group {
        std::string axes;
        std::string firstFile;
        std::size_t files;
    };
    std::vector<Group> groups_;
};

}  // namespace

const char* formatName(HeaderFormat format) {
    return format == HeaderFormat::Nrrd ? "NRRD" : "MetaImage";
}

void writeDetachedHeaders(HeaderFormat format, WrittenFiles& written, ProgressSink& progress,
                          std::vector<std::string>& notes) {
    const auto firstData = std::find_if(written.begin(), written.end(), isDataFile);
    if (firstData == written.end()) {
        return;
    }
    // Every block has the samples of the series' first slice: one data file speaks for all.
    if (const auto reason = describeUnsupportedLayout(layoutOf(*firstData))) {
        notes.push_back(std::string("no ") + formatName(format) + " header written: " + *reason);
        return;
    }
    // Every note is told before any header is written, as a failure ends the writing.
    std::vector<std::size_t> described;
    UnknownSpacings unknown;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const WrittenFile data = written.fileAt(i);
        if (!isDataFile(data)) {
            continue;
        }
        if (data.volumes > 1 && format == HeaderFormat::MetaImage) {
            notes.push_back("no MetaImage header written: " + fileNameOf(data.path) + " holds " +
                            std::to_string(data.volumes) +
                            " volumes one after the other (--4d), which only the NRRD header "
                            "describes");
            continue;
        }
        if (data.describedRows != data.rows || data.describedColumns != data.columns) {
            notes.push_back("run " + std::to_string(data.run) + ": its descriptor gives " +
                            std::to_string(data.describedRows) + " x " +
                            std::to_string(data.describedColumns) +
                            " while its blocks hold the first slice's size; no header written");
            continue;
        }
        unknown.add(data, layoutOf(data));
        described.push_back(i);
    }
    unknown.tell(format, notes);
    for (const std::size_t i : described) {
        const WrittenFile data = written.fileAt(i);
        WrittenFile header = data;
        header.kind = WrittenKind::Header;
        header.path = headerPathOf(data.path, format);
        const std::string text = detachedHeaderText(format, layoutOf(data), fileNameOf(data.path));
        writeTextOutput(std::move(header), text, written, progress);
    }
}

}  // namespace pelorin
