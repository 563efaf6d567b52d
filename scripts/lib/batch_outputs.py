#!/usr/bin/env python3
"""What a batch's manifest lines say of an output folder, for scripts/test-slurm.

  batch_outputs.py finished MANIFEST... OUT
      how many of the manifests' series are finished in OUT, and how many they list: "DONE OF"
  batch_outputs.py stamps MANIFEST... OUT
      "PATH INODE MTIME_NS" of every file of each series finished in OUT, sorted by path
  batch_outputs.py statuses MANIFEST...
      "STATUS REASON SERIES_UID" per line ("-" for no reason), sorted
  batch_outputs.py as-converted MANIFEST...
      the lines as a run that converted every series would write them: the lines of series
      skipped as up to date turned back into "converted", sorted

A series is finished when the record of its output name (OUT/.pelorin-names/) says that its
conversion completed, naming the files its manifest line names, and they are all in place: what
the batch itself takes for done.
"""

import json
import os
import re
import sys


def entries(manifests):
    for manifest in manifests:
        with open(manifest, encoding="utf-8") as lines:
            for line in lines:
                yield json.loads(line)


def unescaped(field):
    """A record's field: "%" and two hexadecimal digits stand for a byte."""
    return re.sub(rb"%([0-9A-Fa-f]{2})", lambda m: bytes([int(m[1], 16)]), field).decode()


def completed(out):
    """The files of each completed conversion that the name records of OUT tell."""
    found = set()
    folder = os.path.join(out, ".pelorin-names")
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        with open(os.path.join(folder, name), "rb") as record:
            lines = [line.split(b"\t") for line in record.read().splitlines()]
        if any(line[0] == b"converted" for line in lines):
            found.add(frozenset((unescaped(line[2]), int(line[1]))
                                for line in lines if line[0] == b"file"))
    return found


def finished(entry, out, records):
    files = frozenset((f["path"], f["bytes"]) for f in entry["files"])
    return bool(files) and files in records and all(
        os.path.isfile(os.path.join(out, path)) and os.path.getsize(os.path.join(out, path)) == size
        for path, size in files)


def main(argv):
    command, args = argv[1], argv[2:]
    if command == "finished":
        listed, records = list(entries(args[:-1])), completed(args[-1])
        print(sum(finished(e, args[-1], records) for e in listed), len(listed))
    elif command == "stamps":
        out = args[-1]
        records = completed(out)
        rows = []
        for entry in entries(args[:-1]):
            if finished(entry, out, records):
                for f in entry["files"]:
                    st = os.stat(os.path.join(out, f["path"]))
                    rows.append(f"{f['path']} {st.st_ino} {st.st_mtime_ns}")
        print("\n".join(sorted(rows)))
    elif command == "statuses":
        print("\n".join(sorted(f"{e['status']} {e['reason'] or '-'} {e['series_uid']}"
                                for e in entries(args))))
    elif command == "as-converted":
        lines = []
        for entry in entries(args):
            if entry["status"] == "skipped" and entry["reason"] == "up to date":
                entry["status"], entry["reason"] = "converted", ""
            lines.append(json.dumps(entry, ensure_ascii=False, separators=(",", ":")))
        print("\n".join(sorted(lines)))
    else:
        sys.exit(f"batch_outputs.py: no command {command}")


if __name__ == "__main__":
    main(sys.argv)
