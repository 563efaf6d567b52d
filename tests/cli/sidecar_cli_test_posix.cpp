// The JSON sidecar beside each volume, of a CT and an MR that pydicom writes as scanners export
// them: its keys and values against what pydicom reads of the series' first slice, and no
// patient identifier unless asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

std::string script(const char* name) {
    return std::string(PELORIN_SOURCE_DIR) + "/tests/cli/" + name;
}

struct SidecarCase {
    const char* kind;  // ct or mr
    std::vector<std::string> options;
    const char* sidecar;  // the file checked, below the output folder
    const char* spacing;  // the volume's slice pitch
    bool hasIdentifiers;
};

// Four slices 2 mm apart, the third left out: in mode volume a pitch of 8 / 3, in the runs 2.
const SidecarCase kCases[] = {
    {"ct", {"--mode", "volume"}, "s.json", "2.6666666666666665", false},
    {"ct", {"--mode", "filled", "--format", "nifti"}, "s.json", "2", false},
    {"mr", {"--mode", "runs", "--format", "vol", "--format", "nifti-gz"}, "s_1.json", "2", false},
    {"mr", {"--mode", "volume", "--sidecar-identifiers"}, "s.json", "2.6666666666666665", true},
    {"ct", {"--batch", "--mode", "volume", "--name", "s"}, "s.json", "2.6666666666666665", false},
};

TEST(Sidecar, TellsTheAcquisitionAsPydicomReadsItAndNoPatientUnlessAsked) {
    for (const SidecarCase& c : kCases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.options[1]);
        test::TempDir dir;
        const fs::path in = dir / "in";
        const auto made =
            runProgram("/usr/bin/python3", {script("acquisition_series.py"), c.kind, in.string()});
        ASSERT_EQ(made.status, 0) << made.err;
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--quiet", "--sidecar", in.string()});
        const bool isBatch = c.options.front() == "--batch";
        arguments.push_back(isBatch ? (dir / "out").string() : (dir / "out" / "s").string());
        fs::create_directories(dir / "out");
        const auto run = runProgram(kConvert, arguments);
        ASSERT_EQ(run.status, 0) << run.err;

        const fs::path sidecar = dir / "out" / c.sidecar;
        std::vector<std::string> check = {script("sidecar_reference.py")};
        if (c.hasIdentifiers) {
            check.push_back("--identifiers");
        }
        check.insert(check.end(),
                     {(in / "IM0001.dcm").string(), sidecar.string(), c.spacing, "2:1", "2"});
        const auto reference = runProgram("/usr/bin/python3", check);
        EXPECT_EQ(reference.out, "same\n") << reference.err;
        const std::string text = test::readFile(sidecar);
        for (const char* identifier : {"Doe", "P-0042", "1970"}) {
            EXPECT_EQ(text.find(identifier) != std::string::npos, c.hasIdentifiers) << identifier;
        }
        if (isBatch) {
            const std::string manifest = test::readFile(dir / "out" / "pelorin-manifest.jsonl");
            EXPECT_NE(manifest.find("{\"path\":\"s.json\""), std::string::npos) << manifest;
        }
    }
}

TEST(Sidecar, DescribesVolumesOnly) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--sidecar", "in", "out"},
             {"--mode", "volume", "--sidecar-identifiers", "in", "out"},
             {"--info", "--sidecar", "in"}}) {
        const auto run = runProgram(kConvert, arguments);
        EXPECT_EQ(run.status, 2) << run.err;
    }
}

}  // namespace
}  // namespace pelorin
