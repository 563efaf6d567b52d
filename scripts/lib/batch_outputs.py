#!/usr/bin/env python3
"""What a batch's manifest lines say of an output folder, for scripts/test-slurm.

  batch_outputs.py done MANIFEST... OUT    how many of the manifests' series have every file in
                                           OUT, and how many series they list: "DONE OF"
  batch_outputs.py stamps MANIFEST... OUT  "PATH INODE MTIME_NS" of every file of each series
                                           whose files are all in OUT, sorted by path
  batch_outputs.py statuses MANIFEST...    "STATUS SERIES_UID" per line, sorted
  batch_outputs.py as-converted MANIFEST...
                                           the lines as a run that converted every series would
                                           write them: "skipped" lines of series whose outputs
                                           were up to date turned back into "converted", sorted
"""

import json
import os
import sys


def entries(manifests):
    for manifest in manifests:
        with open(manifest, encoding="utf-8") as lines:
            for line in lines:
                yield json.loads(line)


def whole(entry, out):
    paths = [os.path.join(out, f["path"]) for f in entry["files"]]
    return bool(paths) and all(
        os.path.isfile(p) and os.path.getsize(p) == f["bytes"]
        for p, f in zip(paths, entry["files"]))


def main(argv):
    command, args = argv[1], argv[2:]
    if command == "done":
        listed = list(entries(args[:-1]))
        print(sum(whole(e, args[-1]) for e in listed), len(listed))
    elif command == "stamps":
        out = args[-1]
        rows = []
        for entry in entries(args[:-1]):
            if whole(entry, out):
                for f in entry["files"]:
                    st = os.stat(os.path.join(out, f["path"]))
                    rows.append(f"{f['path']} {st.st_ino} {st.st_mtime_ns}")
        print("\n".join(sorted(rows)))
    elif command == "statuses":
        print("\n".join(sorted(f"{e['status']} {e['series_uid']}" for e in entries(args))))
    elif command == "as-converted":
        lines = []
        for entry in entries(args):
            if entry["status"] == "skipped":
                entry["status"], entry["reason"] = "converted", ""
            lines.append(json.dumps(entry, ensure_ascii=False, separators=(",", ":")))
        print("\n".join(sorted(lines)))
    else:
        sys.exit(f"batch_outputs.py: no command {command}")


if __name__ == "__main__":
    main(sys.argv)
