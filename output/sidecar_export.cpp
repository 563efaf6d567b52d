/*
 * Builds a JSON text beside each volume or NIfTI file from the header of the series' first slice.
 * writeSidecars parses that header once, derives each sidecar's path from the volume's and skips
 * paths it has already handled. sidecarText then gathers the facts in a fixed order, leaving out
 * most of those that are absent or hold no usable number, and adds the gaps between the series'
 * runs. Values reach JsonObject already encoded as JSON, so quoting and number formatting happen
 * before they are added.
 */
#include "output/sidecar_export.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "dicom/slice_header.h"
#include "dicom/text_decoding.h"
#include "output/output_failure.h"
#include "series/series_selection.h"
#include "series/slice_geometry.h"
#include "series/slice_runs.h"

namespace pelorin {

namespace {

std::string jsonString(std::string_view utf8) {
    std::string text = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            text += '\\';
            text += c;
        } else if (byte < 0x20) {
            // An escape takes six characters and the terminating zero.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text + "\"";
}

// The shortest text that reads back as the same double; JSON has no infinity or NaN.
std::optional<std::string> jsonNumber(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    char text[64];
    // Adding 0.0 turns a negative zero into a plain 0, so that no "-0" is written.
    const auto result = std::to_chars(text, text + sizeof text, value + 0.0);
    return std::string(text, result.ptr);
}

// The values of a multi-valued text, without their padding.
std::vector<std::string_view> valuesOf(std::string_view text) {
    // Holds at least one entry on return, even for an empty text, which is why firstNumber may
    // take the front without a check. A backslash at the end yields a last, empty value.
    std::vector<std::string_view> values;
    while (true) {
        const std::size_t cut = text.find('\\');
        values.push_back(withoutPaddingView(text.substr(0, cut)));
        if (cut == std::string_view::npos) {
            return values;
        }
        text.remove_prefix(cut + 1);
    }
}

// A DS or IS value's first number; nothing where it holds none.
std::optional<double> firstNumber(std::string_view text) {
    const std::string_view first = valuesOf(text).front();
    double value = 0;
    const auto result = std::from_chars(first.data(), first.data() + first.size(), value);
    // The number must fill the whole value: "120" is taken, while "120 kV" and an empty value give
    // nothing.
    if (result.ec != std::errc() || result.ptr != first.data() + first.size()) {
        return std::nullopt;
    }
    return value;
}

// Collects members in the order they are added. Keys are not checked for duplicates, and values
// are inserted as they stand, so they must be valid JSON.
class JsonObject {
  public:
    void add(std::string_view key, std::string value) {
        // Empty text marks the first member, which opens the object; later ones are preceded by a
        // comma.
        text_ += (text_.empty() ? "{\n  " : ",\n  ") + jsonString(key) + ": " + value;
    }
    // A missing or non-finite number leaves out the key altogether instead of writing null.
    void addNumber(std::string_view key, std::optional<double> value) {
        if (value) {
            if (auto number = jsonNumber(*value)) {
                add(key, *number);
            }
        }
    }
    // Needs at least one member, since add writes the opening brace. sidecarText adds several
    // without condition.
    std::string text() const { return text_ + "\n}\n"; }

  private:
    std::string text_;
};

// Ties a JSON key to a header field and to the presence bit that must be set before the field is
// used, so that a further text needs just one more row in the table.
struct TextFact {
    const char* key;
    std::string SliceHeader::*field;
    int bit;
};

// Texts, decoded in the file's character set.
constexpr TextFact kTextFacts[] = {
    {"Manufacturer", &SliceHeader::manufacturer, presence::kManufacturer},
    {"ManufacturersModelName", &SliceHeader::manufacturerModelName,
     presence::kManufacturerModelName},
    {"BodyPartExamined", &SliceHeader::bodyPartExamined, presence::kBodyPartExamined},
    {"SeriesDescription", &SliceHeader::seriesDescription, presence::kSeriesDescription},
    {"ProtocolName", &SliceHeader::protocolName, presence::kProtocolName},
};

// Like TextFact, but the field's text is parsed as a number and multiplied by the scale.
struct NumberFact {
    const char* key;
    std::string SliceHeader::*field;
    int bit;
    double scale;  // to the unit BIDS gives: milliseconds to seconds
};

constexpr double kSecondsPerMillisecond = 0.001;

}  // namespace

std::string sidecarText(const SliceHeader& first, const DicomSeries& series,
                        const WrittenFile& volume, const SidecarOptions& options) {
    // Decoding comes before quoting, because jsonString escapes UTF-8 and not the file's own
    // character set.
    const auto decoded = [&](const std::string& value) {
        return jsonString(utf8FromDicomText(value, first.specificCharacterSet));
    };
    JsonObject json;
    if (first.isPresent(presence::kModality)) {
        json.add("Modality", decoded(first.modality));
    }
    json.addNumber("MagneticFieldStrength", first.isPresent(presence::kMagneticFieldStrength)
                                                ? firstNumber(first.magneticFieldStrength)
                                                : std::nullopt);
    for (const TextFact& fact : kTextFacts) {
        if (first.isPresent(fact.bit)) {
            json.add(fact.key, decoded(first.*fact.field));
        }
    }
    if (first.isPresent(presence::kSeriesNumber)) {
        json.add("SeriesNumber", std::to_string(first.seriesNumber));
    }
    if (first.isPresent(presence::kSeriesInstanceUid)) {
        json.add("SeriesInstanceUID", decoded(first.seriesInstanceUid));
    }
    if (first.isPresent(presence::kStudyInstanceUid)) {
        json.add("StudyInstanceUID", decoded(first.studyInstanceUid));
    }
    if (first.isPresent(presence::kImageType)) {
        std::string values;
        // Each value is quoted separately, so ORIGINAL\PRIMARY becomes the array ["ORIGINAL",
        // "PRIMARY"].
        for (const std::string_view value : valuesOf(first.imageType)) {
            values += (values.empty() ? "" : ", ") + jsonString(utf8FromDicomText(value, {}));
        }
        json.add("ImageType", "[" + values + "]");
    }
    if (first.isPresent(presence::kSliceThickness)) {
        json.addNumber("SliceThickness", first.sliceThickness);
    }
    // Taken from the volume and not from the header, so the volumes of different runs can differ
    // here.
    json.addNumber("SpacingBetweenSlices", volume.slicePitch);
    if (first.isPresent(presence::kPixelSpacing)) {
        const auto row = jsonNumber(first.pixelSpacing[0]);
        const auto column = jsonNumber(first.pixelSpacing[1]);
        // Both or neither: the array's two positions carry the meaning, so one number alone would
        // be misleading.
        if (row && column) {
            json.add("PixelSpacing", "[" + *row + ", " + *column + "]");
        }
    }
    if (first.isPresent(presence::kImageOrientation)) {
        std::string values;
        for (const double cosine : first.imageOrientation) {
            // A cosine that is not finite becomes 0, which keeps the others at their positions in
            // the array.
            values += (values.empty() ? "" : ", ") + jsonNumber(cosine).value_or("0");
        }
        json.add("ImageOrientationPatientDICOM", "[" + values + "]");
    }
    const NumberFact numbers[] = {
        {"RepetitionTime", &SliceHeader::repetitionTime, presence::kRepetitionTime,
         kSecondsPerMillisecond},
        {"EchoTime", &SliceHeader::echoTime, presence::kEchoTime, kSecondsPerMillisecond},
        {"InversionTime", &SliceHeader::inversionTime, presence::kInversionTime,
         kSecondsPerMillisecond},
        {"FlipAngle", &SliceHeader::flipAngle, presence::kFlipAngle, 1},
        {"KVP", &SliceHeader::kvp, presence::kKvp, 1},
        {"XRayTubeCurrent", &SliceHeader::xRayTubeCurrent, presence::kXRayTubeCurrent, 1},
        {"ExposureTime", &SliceHeader::exposureTime, presence::kExposureTime,
         kSecondsPerMillisecond},
    };
    for (const NumberFact& fact : numbers) {
        if (first.isPresent(fact.bit)) {
            if (const auto value = firstNumber(first.*fact.field)) {
                // A repetition time of "2000" is multiplied by 0.001 and written as 2.
                json.addNumber(fact.key, *value * fact.scale);
            }
        }
    }
    if (first.isPresent(presence::kConvolutionKernel)) {
        json.add("ConvolutionKernel", decoded(first.convolutionKernel));
    }
    json.addNumber("GantryDetectorTilt", first.isPresent(presence::kGantryDetectorTilt)
                                             ? firstNumber(first.gantryDetectorTilt)
                                             : std::nullopt);
    // Unlike the facts above, an absent slope or intercept is written too, as 1 and 0, which leave
    // a stored value unchanged.
    json.addNumber("RescaleSlope",
                   first.isPresent(presence::kRescaleSlope) ? first.rescaleSlope : 1.0);
    json.addNumber("RescaleIntercept",
                   first.isPresent(presence::kRescaleIntercept) ? first.rescaleIntercept : 0.0);
    // Where the series is broken: after which Instance Number how many slices are missing.
    SliceRuns runs;
    // The runs are those of the whole series, so each sidecar lists all gaps, even beside the
    // volume of a single run.
    findSliceRuns(series, seriesGeometry(series), runs);
    std::string gaps;
    for (const SliceRun& run : runs) {
        // A run's missing count concerns the gap after it. Where a run ends with Instance Number
        // 10 and three slices are missing, the entry says 10 and 3.
        if (run.missing != 0) {
            gaps += std::string(gaps.empty() ? "" : ", ") + "{\"AfterInstanceNumber\": " +
                    std::to_string(series.slices[run.end - 1]->instanceNumber) +
                    ", \"MissingSlices\": " + std::to_string(run.missing) + "}";
        }
    }
    // Added even without gaps, as an empty array, which tells a reader that the series was
    // examined.
    json.add("SliceGaps", "[" + gaps + "]");
    json.add("SliceRuns", std::to_string(runs.size()));
    // Name, ID and birth date are written on request alone; the series description and other texts
    // above do not depend on this option.
    if (options.identifiers) {
        if (first.isPresent(presence::kPatientName)) {
            json.add("PatientName", decoded(first.patientName));
        }
        if (first.isPresent(presence::kPatientId)) {
            json.add("PatientID", decoded(first.patientId));
        }
        if (first.isPresent(presence::kPatientBirthDate)) {
            json.add("PatientBirthDate", jsonString(first.patientBirthDate));
        }
    }
    json.add("ConversionSoftware", jsonString("pelorin-convert"));
    json.add("ConversionSoftwareVersion", jsonString(PELORIN_VERSION));
    return json.text();
}

void writeSidecars(const DicomSeries& series, WrittenFiles& written, ProgressSink& progress,
                   const SidecarOptions& options) {
    // Needs a series of at least one slice. The file is read again here, and the header serves all
    // sidecars of this call.
    SliceHeader first(series.slices.front()->filePath());
    if (const auto failure = first.parseDicomFileFailure()) {
        throw SliceReadError(first.path);
    }
    // Paths already handled in this call, so that a .vol and a .nii of the same base share one
    // sidecar, described from whichever comes first in the list.
    std::set<std::filesystem::path::string_type> done;
    // Counted before the loop, because writeTextOutput is given the same list; entries added
    // meanwhile are not visited.
    const std::size_t files = written.size();
    for (std::size_t i = 0; i < files; ++i) {
        // A copy, so that it stays valid if the list's storage moves while the sidecar is written.
        const WrittenFile volume = written[i];
        if (volume.kind != WrittenKind::Volume && volume.kind != WrittenKind::Nifti) {
            continue;
        }
        // BASE.vol, BASE.nii and BASE.nii.gz all have BASE.json.
        auto text = volume.path.native();
        for (const char* extension : {".nii.gz", ".nii", ".vol"}) {
            const auto suffix = nativeFromAscii(extension);
            // The length test comes first, since the subtraction would wrap round for a path
            // shorter than the suffix.
            if (text.size() >= suffix.size() &&
                text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0) {
                text.resize(text.size() - suffix.size());
                break;
            }
        }
        // scan_2.nii.gz has become scan_2 by now and gets scan_2.json; a path with none of the
        // three endings keeps its full name before .json.
        text += nativeFromAscii(".json");
        if (!done.insert(text).second) {
            continue;
        }
        // Starts from the volume's record, so that its other details carry over to the sidecar's;
        // kind and path are replaced before writing.
        WrittenFile sidecar = volume;
        sidecar.kind = WrittenKind::Sidecar;
        sidecar.path = std::filesystem::path(text);
        writeTextOutput(sidecar, sidecarText(first, series, volume, options), written, progress);
    }
}

}  // namespace pelorin
