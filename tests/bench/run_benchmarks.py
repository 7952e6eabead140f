#!/usr/bin/env python3
"""Runs the benchmarks of the record and replay heart and prints each
figure beside its goal. Usage: run_benchmarks.py BUILD_DIR"""
import json
import subprocess
import sys
from pathlib import Path

build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")


def run(binary, *args):
    out = subprocess.run([str(build / "tests" / "bench" / binary), "--benchmark_format=json",
                          "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true",
                          *args], check=True, capture_output=True, text=True).stdout
    return {b["run_name"]: b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"}


def line(name, value, goal, met):
    print(f"{name:<44} {value:<28} goal {goal:<22} {'met' if met else 'NOT MET'}")


def main():
    missed = 0
    gdi = run("gdi_bench")
    rate = lambda n: gdi[n]["bytes_per_second"]
    for blit, limit in (("BM_BitBltSrcCopy", "BM_Memcpy"), ("BM_PatBltPatCopy", "BM_Memset")):
        ratio = rate(blit) / rate(limit)
        ok = ratio >= 0.5
        missed += not ok
        line(f"GDI {blit[3:]} / {limit[3:]}", f"{ratio:.2f} ({rate(blit) / 1e9:.2f} GB/s)", ">= 0.5", ok)
    for name in ("BM_TextOut", "BM_PolygonFill"):
        print(f"{'GDI ' + name[3:]:<44} {gdi[name]['items_per_second'] / 1e3:.1f} k/s")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
