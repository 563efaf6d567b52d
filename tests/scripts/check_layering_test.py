#!/usr/bin/env python3
"""Runs the layering check on small trees, each with one use planted or none.

Usage: check_layering_test.py PATH_OF_CHECK_LAYERING
"""
import pathlib
import subprocess
import sys
import tempfile

# Folders every case has, each with a header that declares a name of its own.
BASE = {
    "platform/file_status.h": "namespace pelorin {\nstruct FileStatus {};\n}\n",
    "dicom/slice_header.h": '#include "platform/file_status.h"\nstruct SliceHeader {};\n',
    "job/conversion_job.h": "#pragma once\n#include <functional>\n"
    "struct JobOutcome {\n    int status;\n    void append(int value);\n};\n"
    "std::string formatFailure(const JobOutcome& outcome);\n",
    "batch/batch_run.h": "struct BatchResult {};\nBatchResult runBatch();\n",
}

# (name, files added to BASE, the line the check must print, or None when it must pass)
CASES = [
    ("every use points down", {
        "job/job_user.cpp": '#include "dicom/slice_header.h"\nSliceHeader header;\n',
    }, None),
    ("an include points up", {
        "platform/bad.cpp": '#include "dicom/slice_header.h"\n',
    }, "platform/bad.cpp: includes a header of dicom/"),
    ("an include points sideways", {
        "sample/sample.h": "struct SampleSeries {};\n",
        "series/bad.cpp": '#include "sample/sample.h"\n',
    }, "series/bad.cpp: includes a header of sample/"),
    ("a lower callback header names a higher result type", {
        "output/listener.h": "#include <functional>\n"
        "using Done = std::function<void(const pelorin::JobOutcome&)>;\n",
    }, "output/listener.h: names JobOutcome, declared in job/"),
    ("a lower header declares a higher class ahead", {
        "job/ahead.h": "struct BatchResult;\nvoid report(const BatchResult& result);\n",
    }, "job/ahead.h: names BatchResult, declared in batch/"),
    ("a lower file calls a higher function", {
        "series/words.cpp": "void f() { auto text = formatFailure({}); }\n",
    }, "series/words.cpp: names formatFailure, declared in job/"),
    ("a lower file takes a higher function's address", {
        "dicom/hook.cpp": "auto hook = &pelorin::runBatch;\n",
    }, "dicom/hook.cpp: names runBatch, declared in batch/"),
    ("a local variable, a member and a comment share higher names", {
        "dicom/quiet.cpp": "// calls runBatch() one day\n"
        "void f(std::string& line) {\n    int formatFailure = 0;\n    line.append(\"x\");\n"
        "    const char* text = \"BatchResult\";\n}\n",
    }, None),
    ("a template parameter shares a higher type's name", {
        "dicom/decoder.h": "template <int SliceFields::*JobOutcome>\nint read();\n",
    }, None),
    ("a name declared low and high alike is the lower one's", {
        "platform/outcome.h": "struct JobOutcome {};\n",
        "series/user.cpp": '#include "platform/outcome.h"\nJobOutcome outcome;\n',
    }, None),
]


def run_case(check, files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in {**BASE, **files}.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return subprocess.run([sys.executable, check, str(root)], capture_output=True, text=True)


def main():
    check = sys.argv[1]
    failures = []
    for name, files, expected in CASES:
        result = run_case(check, files)
        if expected is None:
            if result.returncode != 0:
                failures.append(f"{name}: failed unexpectedly:\n{result.stderr}")
        elif result.returncode == 0 or expected not in result.stderr.splitlines():
            failures.append(f"{name}: expected the line {expected!r}, got status "
                            f"{result.returncode} and:\n{result.stderr}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


sys.exit(main())
