#!/usr/bin/python3
"""The evaluator against numpy in one run: bench_expr and bench/peer_expr.py take turns, round
after round, and each side's median over the rounds goes into a markdown table.

    taskset -c 13 /usr/bin/python3 bench/compare_numpy.py [--build build] [--rounds 5]

The processors are those the script may run on (taskset), shared by both sides; numpy computes on
one thread whatever it is given, ours on all of them. The load average before and after is part
of the table, as a figure means little without it. Ratios are numpy's time over ours: above 1
ours is faster. numpy is timed as a renderer would call it (fresh arrays, with their page
faults) and with its buffers reused.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent

# (bench_expr name, peer name, what the table calls it)
CASES = [
    ("line_case/sin/100000", "sin/100000", "sin(x) 1e5"),
    ("line_case/sin/1000000", "sin/1000000", "sin(x) 1e6"),
    ("line_case/sin/10000000", "sin/10000000", "sin(x) 1e7"),
    ("grid_case/sin_sqrt_400x400", "sin_sqrt_400x400", "sin(sqrt(x²+y²)) 400²"),
    ("grid_case/gauss_cos_400x400", "gauss_cos_400x400", "exp(-(x²+y²)/(2σ²))·cos(3x) 400²"),
    ("grid_case/sin_sin_400x400", "sin_sin_400x400", "sin(x)·sin(y) 400²"),
    ("line_case/exp_cos_cube/100000", "exp_cos_cube/100000", "exp(-x²)cos(5x)+x³/1000 1e5"),
    ("line_case/exp_cos_cube/1000000", "exp_cos_cube/1000000", "exp(-x²)cos(5x)+x³/1000 1e6"),
    ("line_case/exp_cos_cube/10000000", "exp_cos_cube/10000000", "exp(-x²)cos(5x)+x³/1000 1e7"),
]
# Single-thread references from bench_expr for the cost from 1e6 to 1e7.
REFERENCES = ["BM_vector_sin/1000000", "BM_vector_sin/10000000", "BM_memory_floor/1000000", "BM_memory_floor/10000000"]
BENCH_FILTER = "grid_case|line_case|BM_vector_sin/1000000|BM_vector_sin/10000000|BM_memory_floor"


def cpu_times():
    """The machine's processor time so far, as /proc/stat counts it (user, nice, system, idle, ..., steal)."""
    with open("/proc/stat") as f:
        return [int(v) for v in f.readline().split()[1:]]


def steal_percent(before, after):
    """Time the hypervisor gave this machine's processors to others, as a share of all their time:
    on a shared virtual machine threads wait for a processor that is not there, whatever the load."""
    spent = [b - a for a, b in zip(before, after)]
    return 100.0 * spent[7] / max(1, sum(spent))


def load_average():
    return " ".join(f"{v:.1f}" for v in os.getloadavg())


def run_ours(bench, min_time):
    out = subprocess.run(
        # The warm-up keeps the first call of a size, which meets storage never used, out of the
        # figure: later calls get that storage back from the allocator, as a redraw does.
        [str(bench), f"--benchmark_filter={BENCH_FILTER}", "--benchmark_format=json", f"--benchmark_min_time={min_time}",
         "--benchmark_min_warmup_time=0.1"],
        check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        assert b["time_unit"] == "ms", b["name"]
        times[b["name"].removesuffix("/real_time")] = b["real_time"]
    return times


def run_peer(reps):
    out = subprocess.run(["/usr/bin/python3", str(HERE / "peer_expr.py"), "--reps", str(reps), "--tsv"],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for line in out.splitlines():
        name, fresh, reused = line.split("\t")
        times[name] = (float(fresh), float(reused))
    return times


def ms(v):
    return f"{v:.3f} ms" if v < 10 else f"{v:.1f} ms"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=str(HERE.parent / "build"))
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--min-time", type=float, default=0.2, help="Google Benchmark's minimum seconds per case")
    ap.add_argument("--peer-reps", type=int, default=3)
    args = ap.parse_args()
    bench = Path(args.build) / "bench" / "bench_expr"
    if not bench.exists():
        sys.exit(f"{bench} is missing: build the bench_expr target first")

    cpus = sorted(os.sched_getaffinity(0))
    load_before = load_average()
    times_before = cpu_times()
    ours, peer = [], []
    for r in range(args.rounds):
        # Alternating who goes first keeps a drift of the machine from favouring one side.
        if r % 2 == 0:
            ours.append(run_ours(bench, args.min_time))
            peer.append(run_peer(args.peer_reps))
        else:
            peer.append(run_peer(args.peer_reps))
            ours.append(run_ours(bench, args.min_time))
        print(f"round {r + 1}/{args.rounds} done, load {load_average()}", file=sys.stderr)
    load_after = load_average()
    steal = steal_percent(times_before, cpu_times())

    import numpy  # only for its version; the timings ran in their own processes
    print(f"{len(cpus)} processor(s) {cpus[0]}–{cpus[-1]} · numpy {numpy.__version__} · median of {args.rounds} "
          f"interleaved rounds · load average (1, 5, 15 min) {load_before} before, {load_after} after · "
          f"{steal:.1f} % of processor time taken by the hypervisor (steal)\n")
    print("| case | numpy | numpy, buffers reused | ours | ratio | ratio, reused |")
    print("| --- | ---: | ---: | ---: | ---: | ---: |")
    medians = {}
    for ours_name, peer_name, label in CASES:
        o = statistics.median(t[ours_name] for t in ours)
        fresh = statistics.median(t[peer_name][0] for t in peer)
        reused = statistics.median(t[peer_name][1] for t in peer)
        medians[ours_name] = o
        medians[peer_name] = reused
        print(f"| {label} | {ms(fresh)} | {ms(reused)} | {ms(o)} | {fresh / o:.2f} | {reused / o:.2f} |")

    for name in REFERENCES:
        medians[name] = statistics.median(t[name] for t in ours)
    print("\nCost from 1e6 to 1e7 (time at 1e7 over time at 1e6; 10 is linear):\n")
    print("| what | 1e6 | 1e7 | ratio |")
    print("| --- | ---: | ---: | ---: |")
    for label, small, large in [
        ("ours, sin(x)", "line_case/sin/1000000", "line_case/sin/10000000"),
        ("ours, composite", "line_case/exp_cos_cube/1000000", "line_case/exp_cos_cube/10000000"),
        ("vector sine alone, one thread", "BM_vector_sin/1000000", "BM_vector_sin/10000000"),
        ("y = 2x, one thread (memory floor)", "BM_memory_floor/1000000", "BM_memory_floor/10000000"),
        ("numpy sin(x), buffers reused", "sin/1000000", "sin/10000000"),
    ]:
        a, b = medians[small], medians[large]
        print(f"| {label} | {ms(a)} | {ms(b)} | {b / a:.1f} |")


if __name__ == "__main__":
    main()
