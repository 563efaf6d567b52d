#!/usr/bin/env python3
"""Times pelorin-convert against copying the same files and against dcm2niix, on single series and
on trees of many series (the batch: its index step and the whole batch against cat).

Every command of one series runs once to warm the page cache, then REPS rounds follow in which
each command runs once, in an order that rotates from round to round, so that a slow moment of
the machine does not fall on one command only. Outputs go to one scratch folder per command, whose
files are removed (untimed) before every run, so every run creates its files afresh. Wall time is taken around
spawning and reaping the process. Peak resident memory is taken apart, under GNU time, in the
warm-up run and once more after the rounds: a child spawned straight from this interpreter would
count the interpreter's own pages, which it shares until it executes the command.
"""

import argparse
import datetime
import os
import platform
import shutil
import statistics
import sys
import tempfile
import time

# What each pelorin command is held to: (baseline, largest ratio), where the baseline is the
# copy or the read of the same files.
TARGETS = {
    "volume": ("copy", 0.6),
    "runs": ("copy", 0.6),
    "raw": ("copy", 0.9),
    "filled": ("copy", 0.9),
    "info": ("read", 0.5),
}
# The extra outputs of a volume, each held to a ratio of the plain mode volume's time: the NIfTI
# file instead of the .vol, and the preview picture beside it.
VOLUME_EXTRAS = {
    "nifti": (["--format", "nifti"], 1.3),
    "preview": (["--preview"], 1.3),
}
# How much faster than dcm2niix every mode must be, by series.
DCM2NIIX_FACTOR = {"512": 3.0, "2000": 6.0}
RSS_LIMIT_MIB = 16.0
MODES = ["raw", "volume", "filled", "runs"]
# The batch over a tree: the index step against reading every file of the tree, the whole batch
# (walk, parse, group, convert, manifest) against copying them all into one file.
TREE_TARGETS = {
    "index": ("read", 0.5),
    "batch volume": ("copy", 0.6),
}
TREE_RSS_LIMIT_MIB = 64.0
# On the tree of 100,000 slice files only the peak memory is held to a target.
MEMORY_TREE_TARGETS = {}
# One series of many slices: its conversion's peak memory, by the single-folder command and as
# the one series of a batch, held to a target in mode volume and in mode raw.
BIG_SERIES_RSS_LIMIT_MIB = 64.0
BIG_SERIES_CHECKED = ("single volume", "single raw", "batch volume", "batch raw")
# A compressed series: every mode of pelorin-convert against dcm2niix -z n, which decodes and
# writes one volume too, and against gdcmconv --raw of every file, which only decodes. Pelorin
# must be this many times faster than dcm2niix, within this peak memory, and keep on average at
# least this share of the cores it may use busy (at most 4 of them count: the copy's threads).
COMPRESSED_DCM2NIIX_FACTOR = 3.0
COMPRESSED_RSS_LIMIT_MIB = 32.0
COMPRESSED_BUSY_SHARE = 0.6
COMPRESSED_BUSY_CORES = 4
COMPRESSED_MODES = ["volume", "raw"]


def series_files(folder):
    return sorted(os.path.join(folder, name) for name in os.listdir(folder))


def commands(convert, folder, out):
    """(name, argv, stdout path, output folder to empty) for one series."""
    files = series_files(folder)
    listed = [
        ("copy", ["cat", *files], os.path.join(out, "copy", "all.bin"), "copy"),
        ("read", ["cat", *files], os.devnull, None),
    ]
    for mode in MODES:
        argv = [convert, "--quiet", "--mode", mode, folder + "/", os.path.join(out, mode, "scan")]
        listed.append((mode, argv, os.devnull, mode))
    for name, (options, _) in VOLUME_EXTRAS.items():
        argv = [convert, "--quiet", "--mode", "volume", *options, folder + "/",
                os.path.join(out, name, "scan")]
        listed.append((name, argv, os.devnull, name))
    listed.append(("info", [convert, "--info", folder + "/"], os.devnull, None))
    niix = ["dcm2niix", "-z", "n", "-o", os.path.join(out, "dcm2niix"), folder]
    listed.append(("dcm2niix", niix, os.devnull, "dcm2niix"))
    return listed


def empty(folder):
    """Removes what a previous run wrote, and keeps the folder, as a user's output folder stays."""
    os.makedirs(folder, exist_ok=True)
    for entry in os.scandir(folder):
        if entry.is_dir(follow_symlinks=False):
            shutil.rmtree(entry.path)
        else:
            os.unlink(entry.path)


def spawn(argv, stdout, out, clean, stdin=os.devnull):
    if clean is not None:
        empty(os.path.join(out, clean))
    # What the commands before wrote goes to the disk first (untimed), so that its write-back does
    # not fall on this command; the page cache stays warm.
    os.sync()
    actions = [(os.POSIX_SPAWN_OPEN, 0, stdin, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)]
    start = time.perf_counter()
    pid = os.posix_spawn(shutil.which(argv[0]), argv, os.environ, file_actions=actions)
    _, status, _ = os.wait4(pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"measure: {' '.join(argv[:6])} ... failed with status {status}")
    return seconds


def peak_rss_mib(argv, stdout, out, clean, stdin=os.devnull):
    with tempfile.NamedTemporaryFile("r") as report:
        spawn(["/usr/bin/time", "-f", "%M", "-o", report.name, *argv], stdout, out, clean, stdin)
        return int(report.read().split()[-1]) / 1024.0


def busy_cores(argv, stdout, out, clean):
    """How many cores the command kept busy on average: its processor time over its wall time."""
    with tempfile.NamedTemporaryFile("r") as report:
        spawn(["/usr/bin/time", "-f", "%e %U %S", "-o", report.name, *argv], stdout, out, clean)
        wall, user, system = (float(v) for v in report.read().split()[-3:])
        return (user + system) / max(wall, 1e-3)


def measure_commands(listed, out, reps, busy=None):
    """Times each of `listed` (name, argv, stdout, folder to empty[, stdin]) REPS times; with
    `busy`, also how many cores the commands it names keep busy."""
    listed = [(*entry, os.devnull)[:5] for entry in listed]
    times = {name: [] for name, *_ in listed}
    rss = {name: 0.0 for name, *_ in listed}
    for name, *run in listed:
        rss[name] = peak_rss_mib(run[0], run[1], out, run[2], run[3])
        if busy is not None and name in busy:
            busy[name] = busy_cores(run[0], run[1], out, run[2])
    for r in range(reps):
        order = listed[r % len(listed):] + listed[:r % len(listed)]
        for name, argv, stdout, clean, stdin in order:
            times[name].append(spawn(argv, stdout, out, clean, stdin))
        print(f"  round {r + 1}/{reps} done", file=sys.stderr)
    for name, *run in listed:
        rss[name] = max(rss[name],
                        peak_rss_mib(run[0], run[1], out, run[2], run[3]))
    for _, _, _, clean, _ in listed:
        if clean is not None:
            shutil.rmtree(os.path.join(out, clean), ignore_errors=True)
    return times, rss


def measure_series(convert, folder, out, reps):
    return measure_commands(commands(convert, folder, out), out, reps)


def tree_files(root):
    """Every file of the tree, hidden ones too, in the order of a sorted walk."""
    found = []
    for folder, subfolders, names in os.walk(root):
        subfolders.sort()
        found += [os.path.join(folder, name) for name in sorted(names)]
    return found


def tree_commands(convert, root, out, list_file, memory_only):
    """(name, argv, stdout, folder to empty, stdin) for a tree. cat gets the files from xargs,
    as they are too many for one command line on a big tree; on the benchmark's tree xargs starts
    one cat with them all."""
    cat = ["xargs", "-0", "-s", "2000000", "cat"]
    listed = [("read", cat, os.devnull, None, list_file)]
    if not memory_only:
        listed.insert(0, ("copy", cat, os.path.join(out, "copy", "all.bin"), "copy", list_file))
    listed.append(("index", [convert, "--index", os.path.join(out, "index", "tree.idx"), root],
                   os.devnull, "index"))
    batch = [convert, "--batch", "--quiet", "--mode", "volume"]
    # Every run converts every series: its output folder is emptied first, so none is skipped
    # as up to date.
    listed.append(("batch volume", [*batch, root, os.path.join(out, "batch")], os.devnull, "batch"))
    if not memory_only:
        listed.append(("batch volume from index",
                       [*batch, "--index", os.path.join(out, "tree.idx"), root,
                        os.path.join(out, "batch-indexed")], os.devnull, "batch-indexed"))
    else:
        # Mode raw writes a file a slice, each listed in the manifest: the most a batch keeps.
        listed.append(("batch raw", [convert, "--batch", "--quiet", "--mode", "raw", root,
                                     os.path.join(out, "batch-raw")], os.devnull, "batch-raw"))
    return listed


def measure_tree(convert, root, out, reps, memory_only):
    files = tree_files(root)
    os.makedirs(out, exist_ok=True)
    list_file = os.path.join(out, "tree-files")
    with open(list_file, "wb") as listing:
        listing.write(b"".join(os.fsencode(f) + b"\0" for f in files))
    if not memory_only:
        # The index that the batch from an index reads, made once.
        spawn([convert, "--index", os.path.join(out, "tree.idx"), root], os.devnull, out, None)
    times, rss = measure_commands(tree_commands(convert, root, out, list_file, memory_only), out,
                                  reps)
    os.unlink(list_file)
    return files, times, rss


def big_series_commands(convert, root, out):
    """(name, argv, stdout, folder to empty) for the one series folder below `root`."""
    (folder,) = [entry.path for entry in os.scandir(root) if entry.is_dir()]
    listed = []
    for mode in ("volume", "raw"):
        single = os.path.join(out, f"single-{mode}")
        listed.append((f"single {mode}",
                       [convert, "--quiet", "--mode", mode, folder + "/",
                        os.path.join(single, "scan")], os.devnull, f"single-{mode}"))
    for mode in ("volume", "raw"):
        listed.append((f"batch {mode}",
                       [convert, "--batch", "--quiet", "--mode", mode, root,
                        os.path.join(out, f"batch-{mode}")], os.devnull, f"batch-{mode}"))
    return folder, listed


def big_series_table(slices, times, rss, checked=True):
    med = {name: statistics.median(values) for name, values in times.items()}
    lines = [
        "| command | median ms | min-max ms | slices/s | peak RSS MiB | bytes a slice | target | |",
        "|---|---:|---:|---:|---:|---:|---|---|",
    ]
    verdicts = []
    for name, values in times.items():
        checks = []
        if checked and name in BIG_SERIES_CHECKED:
            checks.append((f"< {BIG_SERIES_RSS_LIMIT_MIB:g} MiB",
                           rss[name] < BIG_SERIES_RSS_LIMIT_MIB))
        verdicts.extend(ok for _, ok in checks)
        lines.append(
            f"| {name} | {med[name] * 1e3:.1f} | {min(values) * 1e3:.1f}-{max(values) * 1e3:.1f}"
            f" | {slices / med[name]:,.0f} | {rss[name]:.1f} | {rss[name] * 2**20 / slices:.0f}"
            f" | {'; '.join(t for t, _ in checks)} | {', '.join(verdict(ok) for _, ok in checks)} |"
        )
    return lines, all(verdicts)


def compressed_commands(convert, folder, out):
    """(name, argv, stdout, folder to empty) for one compressed series."""
    listed = []
    for mode in COMPRESSED_MODES:
        argv = [convert, "--quiet", "--mode", mode, folder + "/", os.path.join(out, mode, "scan")]
        listed.append((mode, argv, os.devnull, mode))
    niix = ["dcm2niix", "-z", "n", "-o", os.path.join(out, "dcm2niix"), folder]
    listed.append(("dcm2niix", niix, os.devnull, "dcm2niix"))
    # gdcmconv takes one file at a time: a shell loop over the folder, as a user would write it.
    loop = 'for f in "$1"/*; do gdcmconv --raw "$f" "$2/${f##*/}" || exit 1; done'
    listed.append(("gdcmconv --raw", ["sh", "-c", loop, "sh", folder,
                                      os.path.join(out, "gdcmconv")], os.devnull, "gdcmconv"))
    return listed


def compressed_table(times, rss, busy, cores, checked=True):
    med = {name: statistics.median(values) for name, values in times.items()}
    lines = [
        "| command | median ms | min-max ms | dcm2niix / this | gdcmconv / this | cores busy"
        " | peak RSS MiB | target | |",
        "|---|---:|---:|---:|---:|---:|---:|---|---|",
    ]
    busy_target = COMPRESSED_BUSY_SHARE * min(cores, COMPRESSED_BUSY_CORES)
    verdicts = []
    for name, values in times.items():
        checks = []
        speedup = med["dcm2niix"] / med[name]
        if checked and name in COMPRESSED_MODES:
            checks.append((f">= {COMPRESSED_DCM2NIIX_FACTOR:g}x faster than dcm2niix",
                           speedup >= COMPRESSED_DCM2NIIX_FACTOR))
            checks.append((f"<= {COMPRESSED_RSS_LIMIT_MIB:g} MiB",
                           rss[name] <= COMPRESSED_RSS_LIMIT_MIB))
            if cores > 1:
                checks.append((f">= {busy_target:.1f} cores busy", busy[name] >= busy_target))
        verdicts.extend(ok for _, ok in checks)
        shown_busy = f"{busy[name]:.2f}" if name in busy else ""
        lines.append(
            f"| {name} | {med[name] * 1e3:.1f} | {min(values) * 1e3:.1f}-{max(values) * 1e3:.1f}"
            f" | {speedup:.1f} | {med['gdcmconv --raw'] / med[name]:.1f} | {shown_busy}"
            f" | {rss[name]:.1f} | {'; '.join(t for t, _ in checks)}"
            f" | {', '.join(verdict(ok) for _, ok in checks)} |"
        )
    return lines, all(verdicts)


def verdict(ok):
    return "met" if ok else "**not met**"


def series_table(label, times, rss):
    med = {name: statistics.median(values) for name, values in times.items()}
    niix_factor = DCM2NIIX_FACTOR[label]
    lines = [
        "| command | median ms | min-max ms | x copy | x read | dcm2niix / this | peak RSS MiB"
        " | target | |",
        "|---|---:|---:|---:|---:|---:|---:|---|---|",
    ]
    verdicts = []
    for name in ["copy", "read", *MODES, *VOLUME_EXTRAS, "info", "dcm2niix"]:
        values = times[name]
        ratio_copy = med[name] / med["copy"]
        ratio_read = med[name] / med["read"]
        speedup = med["dcm2niix"] / med[name]
        checks = []
        if name in TARGETS:
            base, limit = TARGETS[name]
            ratio = ratio_copy if base == "copy" else ratio_read
            checks.append((f"<= {limit}x {base}", ratio <= limit))
        if name in VOLUME_EXTRAS:
            limit = VOLUME_EXTRAS[name][1]
            ratio = med[name] / med["volume"]
            checks.append((f"<= {limit:g}x volume ({ratio:.2f}x)", ratio <= limit))
        if name in MODES:
            checks.append((f">= {niix_factor:g}x faster than dcm2niix", speedup >= niix_factor))
        if name in MODES or name == "info":
            checks.append((f"<= {RSS_LIMIT_MIB:g} MiB", rss[name] <= RSS_LIMIT_MIB))
        target = "; ".join(text for text, _ in checks)
        met = ", ".join(verdict(ok) for _, ok in checks)
        verdicts.extend(ok for _, ok in checks)
        lines.append(
            f"| {name} | {med[name] * 1e3:.1f} | {min(values) * 1e3:.1f}-{max(values) * 1e3:.1f}"
            f" | {ratio_copy:.2f} | {ratio_read:.2f} | {speedup:.1f} | {rss[name]:.1f}"
            f" | {target} | {met} |"
        )
    return lines, all(verdicts)


def tree_table(files, times, rss, targets, checked=True):
    med = {name: statistics.median(values) for name, values in times.items()}
    lines = [
        "| command | median ms | min-max ms | files/s | x copy | x read | peak RSS MiB | target | |",
        "|---|---:|---:|---:|---:|---:|---:|---|---|",
    ]
    verdicts = []
    for name, values in times.items():
        checks = []
        if checked and name in targets:
            base, limit = targets[name]
            if limit is not None:
                checks.append((f"<= {limit}x {base}", med[name] / med[base] <= limit))
        if checked and name not in ("copy", "read"):
            checks.append((f"< {TREE_RSS_LIMIT_MIB:g} MiB", rss[name] < TREE_RSS_LIMIT_MIB))
        verdicts.extend(ok for _, ok in checks)
        ratio_copy = f"{med[name] / med['copy']:.2f}" if "copy" in med else ""
        lines.append(
            f"| {name} | {med[name] * 1e3:.1f} | {min(values) * 1e3:.1f}-{max(values) * 1e3:.1f}"
            f" | {len(files) / med[name]:,.0f} | {ratio_copy} | {med[name] / med['read']:.2f}"
            f" | {rss[name]:.1f} | {'; '.join(t for t, _ in checks)}"
            f" | {', '.join(verdict(ok) for _, ok in checks)} |"
        )
    return lines, all(verdicts)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as info:
            for line in info:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "unknown"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--convert", required=True, help="the pelorin-convert program")
    parser.add_argument("--series", action="append", default=[], metavar="LABEL=FOLDER",
                        help="a series to measure; LABEL is 512 or 2000")
    parser.add_argument("--tree", action="append", default=[], metavar="LABEL=ROOT",
                        help="a tree to measure the batch on: its index step and the whole batch")
    parser.add_argument("--memory-tree", action="append", default=[], metavar="LABEL=ROOT",
                        help="a tree to measure the index step and the batch on for their peak"
                        " memory only")
    parser.add_argument("--big-series", action="append", default=[], metavar="LABEL=ROOT",
                        help="a folder holding one folder of one large series: the peak memory"
                        " of its conversion alone and as a batch")
    parser.add_argument("--compressed", action="append", default=[], metavar="LABEL=FOLDER",
                        help="a compressed series: every mode against dcm2niix and gdcmconv")
    parser.add_argument("--work", required=True, help="scratch folder for the outputs")
    parser.add_argument("--reps", type=int, default=15)
    parser.add_argument("--cpus", help="run on these CPUs only, for example 0,1")
    parser.add_argument("--title", default="")
    parser.add_argument("--no-targets", action="store_true",
                        help="figures only: no target is set for this setting (one core)")
    parser.add_argument("--markdown", help="append the tables to this Markdown file")
    args = parser.parse_args()

    if args.cpus:
        os.sched_setaffinity(0, {int(c) for c in args.cpus.split(",")})
    cores = len(os.sched_getaffinity(0))
    convert = os.path.abspath(args.convert)
    out = os.path.abspath(args.work)

    lines = [
        f"### {args.title or 'Measured'}: {cores} core{'s' if cores != 1 else ''} in use",
        "",
        f"{datetime.date.today().isoformat()}, {cpu_model()}, {os.cpu_count()} cores on the"
        f" machine, {cores} in use, Linux {platform.release()}; {args.reps} rounds, warm page"
        " cache, output files removed before every run.",
        "",
    ]
    all_met = True
    for entry in args.series:
        label, folder = entry.split("=", 1)
        files = series_files(folder)
        size = sum(os.path.getsize(f) for f in files)
        print(f"measuring series {label} ({len(files)} files) on {cores} cores", file=sys.stderr)
        times, rss = measure_series(convert, os.path.abspath(folder), out, args.reps)
        table, met = series_table(label, times, rss)
        all_met = all_met and met
        lines += [f"Series {label}: {len(files)} files, {size / 2**20:.1f} MiB.", "", *table, ""]
    for entries, memory_only in ((args.tree, False), (args.memory_tree, True)):
        for entry in entries:
            label, root = entry.split("=", 1)
            print(f"measuring tree {label} on {cores} cores", file=sys.stderr)
            files, times, rss = measure_tree(convert, os.path.abspath(root),
                                             os.path.join(out, "tree"), args.reps, memory_only)
            size = sum(os.path.getsize(f) for f in files)
            table, met = tree_table(files, times, rss,
                                    MEMORY_TREE_TARGETS if memory_only else TREE_TARGETS,
                                    not args.no_targets)
            all_met = all_met and met
            lines += [f"Tree {label}: {len(files)} files, {size / 2**20:.1f} MiB.", "", *table, ""]
    for entry in args.big_series:
        label, root = entry.split("=", 1)
        print(f"measuring the series {label} on {cores} cores", file=sys.stderr)
        folder, listed = big_series_commands(convert, os.path.abspath(root), out)
        slices = len(series_files(folder))
        times, rss = measure_commands(listed, out, args.reps)
        table, met = big_series_table(slices, times, rss, not args.no_targets)
        all_met = all_met and met
        lines += [f"One series {label}: {slices} slice files, alone and as the one series of a"
                  " batch.", "", *table, ""]
    for entry in args.compressed:
        label, folder = entry.split("=", 1)
        files = series_files(folder)
        size = sum(os.path.getsize(f) for f in files)
        print(f"measuring the compressed series {label} on {cores} cores", file=sys.stderr)
        busy = {mode: 0.0 for mode in COMPRESSED_MODES}
        times, rss = measure_commands(compressed_commands(convert, os.path.abspath(folder), out),
                                      out, args.reps, busy)
        table, met = compressed_table(times, rss, busy, cores, not args.no_targets)
        all_met = all_met and met
        lines += [f"Compressed series {label}: {len(files)} files, {size / 2**20:.1f} MiB.", "",
                  *table, ""]
    if not args.no_targets:
        lines.append(f"Every target met: {'yes' if all_met else 'no'}.")
    lines.append("")
    text = "\n".join(lines)
    print(text)
    if args.markdown:
        with open(args.markdown, "a") as markdown:
            markdown.write(text + "\n")


if __name__ == "__main__":
    main()
