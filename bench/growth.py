#!/usr/bin/env python3
"""Growth exponents of the benchmarks that run at 100, 1000 and 4538 names.

Reads the JSON of orvanel_bench (--benchmark_format=json, with repetitions
and --benchmark_report_aggregates_only=true) and prints, for each benchmark
measured at those sizes, the median time at each and the exponent of the
names from 100 to 4538 and from 1000 to 4538: log(t2 / t1) / log(n2 / n1),
1.0 being linear.

usage: bench/growth.py RESULTS.json
"""
import json
import math
import re
import sys
from collections import defaultdict


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    times = defaultdict(dict)
    for run in runs:
        if run.get("aggregate_name", "median") != "median":
            continue
        name = re.sub(r"_median$", "", run["name"])
        parts = name.split("/")
        size = next((p for p in parts if re.fullmatch(r"(names:)?(100|1000|4538)", p)), None)
        if size is None:
            continue
        n = int(size.split(":")[-1])
        family = "/".join(p for p in parts if p != size and p != "manual_time")
        times[family][n] = run["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    print(f"{'benchmark':50} {'100':>9} {'1000':>9} {'4538':>9}  exp100  exp1000  (ms)")
    for family, by_size in sorted(times.items()):
        if not {100, 1000, 4538} <= by_size.keys():
            continue
        t100, t1000, t4538 = by_size[100], by_size[1000], by_size[4538]
        e100 = math.log(t4538 / t100) / math.log(4538 / 100)
        e1000 = math.log(t4538 / t1000) / math.log(4538 / 1000)
        print(f"{family:50} {t100:9.3f} {t1000:9.3f} {t4538:9.3f}  {e100:6.2f}  {e1000:7.2f}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
