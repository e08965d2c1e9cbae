#!/usr/bin/env python3
"""Reads the Google Benchmark JSON files bench.sh wrote and prints one table: each target metric,
its figure, the baseline measured in the same run, their ratio and whether the target holds."""
import json
import os
import sys

# metric label, (program, benchmark, figure), (program, benchmark, figure), kind, target.
# A figure is "time" (ms per iteration: the measuring thread's CPU time, kernel work included, since
# the machine is shared and wall time mostly measures the neighbours; --real takes wall time), "wall"
# (ms per iteration of wall time, always: waiting for a disk takes no CPU), "bytes" (bytes per second
# over the time the benchmark counts; the search's benchmarks count wall time, as its reads run on
# other threads)
# or the name of a counter (one ending in _ms is milliseconds, in _MiB mebibytes, else MiB/s).
# Kinds: "slower" = figure / baseline must stay at or below the target; "faster" = figure /
# baseline must reach the target; "extra" = figure may exceed the baseline by the target in MiB;
# "atmost" = the figure itself (no baseline) must stay at or below the target, in the figure's unit.
METRICS = [
    ("open 64 GiB sparse file + first frame (the pages it shows)",
     ("bench_page", "Metric/OpenFirstFrame", "time"), ("bench_page", "Baseline/Pread64MiB", "time"),
     "pread 64 MiB", "slower", 0.5),
    ("  the same, first open of the process (fresh window memory)",
     ("bench_page", "Metric/OpenFirstFrameFreshMemory", "time"), ("bench_page", "Baseline/Pread64MiB", "time"),
     "pread 64 MiB", "slower", 0.7),
    ("keystroke edit + repaint, 4 GiB file at its middle",
     ("bench_page", "Metric/EditKeystroke", "time"), ("bench_page", "Baseline/Pread64MiB", "time"),
     "pread 64 MiB", "slower", 0.3),
    ("FocusOnAddress 40 GiB away + repaint (the pages it shows)",
     ("bench_page", "Metric/JumpFar", "time"), ("bench_page", "Baseline/Pread64MiB", "time"),
     "pread 64 MiB", "slower", 0.5),
    ("cold: open a real 4 GiB file out of the page cache + first frame",
     ("bench_page", "Metric/ColdOpenFirstFrame/manual_time", "wall"),
     ("bench_page", "Baseline/ColdPread1MiB/manual_time", "wall"),
     "cold pread 1 MiB, same file", "slower", 3.0),
    ("cold: FocusOnAddress 1 GiB or more away on it + repaint",
     ("bench_page", "Metric/ColdJumpFar/manual_time", "wall"),
     ("bench_page", "Baseline/ColdPread1MiB/manual_time", "wall"),
     "cold pread 1 MiB, same file", "slower", 3.0),
    ("scroll one page down in the window + repaint",
     ("bench_page", "Metric/ScrollPage", "time"), ("bench_page", "Baseline/FullFramePaint", "time"),
     "full-frame paint, no I/O", "slower", 1.2),
    ("search finding nothing, page-cached 1 GiB (wall clock)",
     ("bench_search_scan", "Metric/SearchNothing1GiB/real_time", "bytes"), ("bench_search_scan", "Baseline/Memmem1GiB/real_time", "bytes"),
     "memmem", "faster", 0.8),
    ("backward search finding nothing, page-cached 1 GiB (wall clock)",
     ("bench_search_scan", "Metric/SearchBackNothing1GiB/real_time", "bytes"),
     ("bench_search_scan", "Baseline/Memmem1GiB/real_time", "bytes"),
     "memmem", "faster", 0.5),
    ("SHA-256 of a page-cached 1 GiB file",
     ("bench_checksum", "BM_Sha256VersusTool/iterations:3/manual_time", "quillon_MiB/s"),
     ("bench_checksum", "BM_Sha256VersusTool/iterations:3/manual_time", "sha256sum_MiB/s"),
     "sha256sum", "faster", 0.9),
    ("CRC-32, 256 MiB in memory",
     ("bench_checksum", "Metric/Crc32InMemory", "bytes"), ("bench_checksum", "Baseline/ZlibCrc32InMemory", "bytes"),
     "zlib crc32", "faster", 0.8),
    ("quillon-dump hex8, page-cached 256 MiB",
     ("bench_dump", "BM_DumpHex8VersusXxd/iterations:3/manual_time", "dump_MiB/s"),
     ("bench_dump", "BM_DumpHex8VersusXxd/iterations:3/manual_time", "xxd_MiB/s"),
     "xxd", "faster", 2.0),
    ("resident memory, four 4 GiB files scrolled to their end",
     ("bench_memory", "Metric/ResidentFourFiles/iterations:1", "resident_MiB"),
     ("bench_memory", "Metric/ResidentFourFiles/iterations:1", "windows_MiB"),
     "2 x 64 MiB windows per file", "extra", 64.0),
    ("resident memory, ten 1 GiB files shown at their middle, one searched through",
     ("bench_memory", "Metric/ResidentTenFiles/iterations:1", "resident_MiB"),
     ("bench_memory", "Metric/ResidentTenFiles/iterations:1", "empty_MiB"),
     "the program with no file open", "extra", 64.0),
    ("resident memory, the whole program showing a 64 GiB file",
     ("bench_memory", "Metric/ResidentOneFile64GiB/iterations:1", "resident_MiB"), None,
     "", "atmost", 64.0),
    ("save of 1,000 scattered edits + one 256 MiB fill in a 4 GiB file",
     ("bench_save", "BM_SaveVersusDd/0/iterations:3/manual_time", "save_ms"),
     ("bench_save", "BM_SaveVersusDd/0/iterations:3/manual_time", "dd_ms"),
     "dd of the same byte count, flushed", "slower", 2.0),
    ("  the same, the fill over pseudo-random bytes (kept for undo)",
     ("bench_save", "BM_SaveVersusDd/1/iterations:3/manual_time", "save_ms"),
     ("bench_save", "BM_SaveVersusDd/1/iterations:3/manual_time", "dd_ms"),
     "dd of the same byte count, flushed", "slower", 3.0),
    ("fill of a whole 64 GiB sparse file + repaint",
     ("bench_large_ops", "Metric/FillWhole64GiB", "time"), ("bench_large_ops", "Baseline/Pread64MiB", "time"),
     "pread 64 MiB", "slower", 2.5),
    ("  resident memory after those fills",
     ("bench_large_ops", "Metric/FillWhole64GiB", "resident_MiB"),
     ("bench_large_ops", "Metric/FillWhole64GiB", "resident_before_MiB"),
     "resident before the first fill", "extra", 64.0),
    ("undo or redo of that fill + repaint",
     ("bench_large_ops", "Metric/UndoRedoFill64GiB", "time"), ("bench_large_ops", "Baseline/Pread64MiB", "time"),
     "pread 64 MiB", "slower", 2.5),
    ("  resident memory after those steps",
     ("bench_large_ops", "Metric/UndoRedoFill64GiB", "resident_MiB"),
     ("bench_large_ops", "Metric/UndoRedoFill64GiB", "resident_before_MiB"),
     "resident before the first step", "extra", 64.0),
    ("save of a 1 GiB fill onto a 1 GiB file",
     ("bench_large_ops", "Metric/SaveFill1GiB/iterations:3", "time"),
     ("bench_large_ops", "Baseline/DdZeros1GiB/iterations:3", "time"),
     "dd 1 GiB of zeros, conv=notrunc, flushed", "slower", 1.5),
    ("Copy Bytes of a 256 MiB selection (wall clock)",
     ("bench_large_ops", "Metric/CopyBytes256MiB/iterations:3/real_time", "wall"),
     ("bench_large_ops", "Baseline/BytesToHexText256MiB/real_time", "wall"),
     "BytesToHexText in a plain loop", "slower", 3.0),
    ("Copy Bytes of a 256 MiB selection: peak memory",
     ("bench_large_ops", "Metric/CopyBytes256MiB/iterations:3/real_time", "peak_growth_MiB"),
     ("bench_large_ops", "Metric/CopyBytes256MiB/iterations:3/real_time", "text_MiB"),
     "the text (512 Mi characters, 1 GiB)", "extra", 64.0),
    ("  time to the first progress of that copy (wall clock)",
     ("bench_large_ops", "Metric/CopyBytes256MiB/iterations:3/real_time", "first_progress_ms"), None,
     "", "atmost", 500.0),
    ("  longest stretch without progress in that copy (wall clock)",
     ("bench_large_ops", "Metric/CopyBytes256MiB/iterations:3/real_time", "longest_gap_ms"), None,
     "", "atmost", 500.0),
    ("Copy as Text of a 64 MiB selection: peak memory",
     ("bench_large_ops", "Metric/CopyAsText64MiB/iterations:3/real_time", "peak_growth_MiB"),
     ("bench_large_ops", "Metric/CopyAsText64MiB/iterations:3/real_time", "text_MiB"),
     "the row dump's text", "extra", 64.0),
    ("  time to the first progress of that copy (wall clock)",
     ("bench_large_ops", "Metric/CopyAsText64MiB/iterations:3/real_time", "first_progress_ms"), None,
     "", "atmost", 500.0),
    ("launch to first painted frame, 64 GiB sparse file",
     ("bench_launch", "Metric/LaunchFirstFrame/iterations:15/manual_time", "quillon_ms"),
     ("bench_launch", "Metric/LaunchFirstFrame/iterations:15/manual_time", "minimal_ms"),
     "minimal Qt Widgets window with a line of text, start to first frame", "slower", 1.5),
    ("  the same against a window that shows no text",
     ("bench_launch", "Metric/LaunchFirstFrame/iterations:15/manual_time", "quillon_ms"),
     ("bench_launch", "Metric/LaunchFirstFrame/iterations:15/manual_time", "blank_ms"),
     "that window without text, which starts no fonts", "slower", 1.5),
    ("full frame of bvmFloat64 rows (QPainter)",
     ("bench_paint", "PaintOnQImage/Float64", "time"), ("bench_paint", "PaintOnQImage/Hex8", "time"),
     "same frame in bvmHex8", "slower", 3.0),
]

# Further baselines the table's figures can be read against.
REFERENCES = [
    ("memcpy, 1 GiB in memory", ("bench_search_scan", "Baseline/Memcpy1GiB/real_time", "bytes")),
    ("memmem, 1 GiB in memory", ("bench_search_scan", "Baseline/Memmem1GiB/real_time", "bytes")),
    ("pread 64 MiB, page cache", ("bench_page", "Baseline/Pread64MiB", "bytes")),
    ("od -tx1, first 32 MiB of the same file", ("bench_dump", "BM_OdHex8/iterations:1/manual_time", "bytes")),
]

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
TIME_FIELD = "cpu_time"


def load(folder):
    runs = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        try:
            with open(os.path.join(folder, name)) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        program = name[:-5]
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") == "iteration":
                runs[(program, b["name"])] = b
    return runs


def figure(runs, key):
    program, bench, what = key
    b = runs.get((program, bench))
    if b is None:
        return None, "missing"
    if b.get("error_occurred"):
        return None, b.get("error_message", "failed")
    if what in ("time", "wall"):
        field = "real_time" if what == "wall" else TIME_FIELD
        return b[field] * UNIT_TO_MS[b.get("time_unit", "ns")], "ms"
    if what == "bytes":
        v = b.get("bytes_per_second")
        return (v / 2**20, "MiB/s") if v else (None, "no throughput")
    v = b.get(what)
    if v is None:
        return None, "no " + what
    if what.endswith("_ms"):
        return v, "ms"
    return v, "MiB" if what.endswith("_MiB") else "MiB/s"


def fmt(value, unit):
    if value is None:
        return unit
    # Ratios are taken on the raw figures; only the display moves large rates to GiB/s.
    if unit == "MiB/s" and value >= 1024:
        value, unit = value / 1024, "GiB/s"
    return f"{value:.3g} {unit}" if value < 100 else f"{value:.0f} {unit}"


def row_for(runs, label, metric, base, base_label, kind, target):
    m, mu = figure(runs, metric)
    if kind == "atmost":
        if m is None:
            return [label, fmt(m, mu), "-", "-", "-", "NOT MEASURED"]
        return [label, fmt(m, mu), "-", "-", f"<= {target:g} {mu}", "yes" if m <= target else "NO"]
    b, bu = figure(runs, base)
    if m is None or b is None or b == 0:
        return [label, fmt(m, mu), fmt(b, bu) + f" ({base_label})", "-", "-", "NOT MEASURED"]
    ratio = m / b
    if kind == "slower":
        goal, ok, shown = f"<= {target:g} x", ratio <= target, f"{ratio:.2f} x"
    elif kind == "faster":
        goal, ok, shown = f">= {target:g} x", ratio >= target, f"{ratio:.2f} x"
    else:
        goal, ok, shown = f"<= base + {target:g} MiB", m - b <= target, f"{ratio:.2f} x ({m - b:+.0f} MiB)"
    return [label, fmt(m, mu), fmt(b, bu) + f" ({base_label})", shown, goal, "yes" if ok else "NO"]


def print_table(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


def main():
    global TIME_FIELD
    args = sys.argv[1:]
    if "--real" in args:
        args.remove("--real")
        TIME_FIELD = "real_time"
    folder = args[0] if args else "build-release/bench-results"
    runs = load(folder)
    rows = [row_for(runs, *m) for m in METRICS]
    print(f"times: {'wall clock' if TIME_FIELD == 'real_time' else 'CPU time of the measuring thread'}")
    print_table(["metric", "figure", "baseline (same run)", "ratio", "target", "met"], rows)
    print()
    refs = [[label, fmt(*figure(runs, key))] for label, key in REFERENCES]
    print_table(["reference", "throughput"], refs)
    used = {(k[0], k[1]) for m in METRICS for k in (m[1], m[2]) if k} | {(k[0], k[1]) for _, k in REFERENCES}
    others = [[f"{p}: {n}", fmt(*figure(runs, (p, n, "time")))] for (p, n) in sorted(runs) if (p, n) not in used]
    if others:
        print()
        print_table(["other benchmark", "time per iteration"], others)
    return 0 if all(r[-1] == "yes" for r in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
