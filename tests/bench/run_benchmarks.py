#!/usr/bin/env python3
"""Runs the benchmarks of the record and replay heart and prints each
figure beside its goal. Usage: run_benchmarks.py BUILD_DIR [--quick] [--instructions]

--quick runs shorter scenes and fewer repetitions (figures only roughly
comparable). --instructions adds the ratios by instructions counted with
valgrind's callgrind, which a busy machine does not disturb (the runs go
side by side; valgrind is installed when missing)."""
import concurrent.futures
import json
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

args = [a for a in sys.argv[1:] if not a.startswith("--")]
quick = "--quick" in sys.argv
counted = "--instructions" in sys.argv
build = Path(args[0] if args else "build")
bench = build / "tests" / "bench"
REPS = "3" if quick else "5"
SCENE = 10 if quick else 60  # seconds of scene: the goals speak of a one-minute scene

# A stream this small holds no more than the start of a recording.
NO_DRAWING = 64


def run(binary, *extra):
    out = subprocess.run([str(bench / binary), "--benchmark_format=json",
                          f"--benchmark_repetitions={REPS}", "--benchmark_report_aggregates_only=true",
                          *extra], check=True, capture_output=True, text=True).stdout
    return {b["run_name"]: b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"}


missed = []


def line(name, value, goal, met, why=""):
    print(f"{name:<40} {value:<30} goal {goal:<16} {'met' if met else 'NOT MET'}{'  (' + why + ')' if why else ''}")
    if not met:
        missed.append(name)


def seconds(b):
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * unit


def gdi():
    g = run("gdi_bench")
    rate = lambda n: g[n]["bytes_per_second"]
    for blit, limit in (("BM_BitBltSrcCopy", "BM_Memcpy"), ("BM_PatBltPatCopy", "BM_Memset")):
        ratio = rate(blit) / rate(limit)
        line(f"GDI {blit[3:]} / {limit[3:]}", f"{ratio:.2f} ({rate(blit) / 1e9:.1f} of {rate(limit) / 1e9:.1f} GB/s)",
             ">= 0.9", ratio >= 0.9)
    for name in ("BM_TextOut", "BM_PolygonFill"):
        print(f"{'GDI ' + name[3:]:<40} {g[name]['items_per_second'] / 1e3:.1f} k/s")


def scene_figures():
    r = run("record_bench", f"--scene={SCENE}")
    off = r["BM_Scene/mode:-1/manual_time"]
    t_off = seconds(off)
    print(f"{'Scene drawn, recording off':<40} {t_off * 1e3:.0f} ms for {SCENE} s of scene "
          f"({off['draw_s'] * 1e3:.0f} ms inside the drawing calls)")
    for mode in (2, 0):
        on = r[f"BM_Scene/mode:{mode}/manual_time"]
        ratio = seconds(on) / t_off
        empty = on["stream_bytes"] < NO_DRAWING
        line(f"Capture overhead mode {mode} (on / off)", f"{ratio:.2f} ({on['stream_bytes'] / 1e3:.1f} kB stream)",
             "<= 1.3", ratio <= 1.3 and not empty,
             "the stream holds no drawing records" if empty else "")
    rp = r["BM_Replay/manual_time"]
    t_rp = seconds(rp)
    empty = rp["stream_bytes"] < NO_DRAWING
    why = "nothing to replay: the stream holds no drawing" if empty else ""
    speed = SCENE / t_rp if t_rp > 0 else float("inf")
    line("Replay speed (x real time)", f"{speed:.0f}x ({t_rp * 1e3:.1f} ms for {SCENE} s)", ">= 100",
         speed >= 100 and not empty, why)
    ratio = t_rp / off["draw_s"]
    line("Replay time / drawing time", f"{ratio:.2f} (of {off['draw_s'] * 1e3:.0f} ms drawing)", "<= 1.2",
         ratio <= 1.2 and not empty, why)


def ffmpeg():
    if shutil.which("ffmpeg") is None:
        print("ffmpeg is missing: installing Debian's ffmpeg with apt-get...", file=sys.stderr, flush=True)
        subprocess.run(["apt-get", "update"], check=False, capture_output=True)
        subprocess.run(["apt-get", "install", "-y", "ffmpeg"], check=True, capture_output=True)
    return "ffmpeg"


def scene_run(*extra, frames_to=None):
    """Runs record_bench outside the benchmark library; returns its JSON line."""
    cmd = [str(bench / "record_bench"), *extra]
    if frames_to is None:
        p = subprocess.run(cmd, check=True, capture_output=True, text=True)
        return json.loads(p.stderr.strip().splitlines()[-1])
    producer = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    enc = subprocess.run([ffmpeg(), "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "pal8", "-s", "640x480",
                          "-r", "10", "-i", "-", "-c:v", "zmbv", str(frames_to)], stdin=producer.stdout,
                         capture_output=True)
    producer.stdout.close()
    err = producer.stderr.read().decode()
    if producer.wait() != 0 or enc.returncode != 0:
        raise RuntimeError(f"scene or ffmpeg failed: {err} {enc.stderr.decode()}")
    return json.loads(err.strip().splitlines()[-1])


def compactness(tmp):
    # The goal is the ordinary scene's in mode 0; the mixed scene is shown
    # beside it (mode 2 sends text as pixels, blits from memory bitmaps are
    # pixels by nature).
    for scene, kinds in (("mixed", []), ("editor", ["--kinds=editor"])):
        for mode in (2, 0):
            stream = tmp / f"{scene}{mode}.kgs"
            avi = tmp / f"{scene}{mode}.avi"
            meta = scene_run("--once", f"--scene={SCENE}", f"--mode={mode}", *kinds, "--frames=-",
                             f"--stream={stream}", frames_to=avi)
            per_min = 60 / meta["scene_s"]
            ours = meta["stream_bytes"] * per_min
            zmbv = avi.stat().st_size * per_min
            ratio = ours / zmbv
            figure = f"{ratio:.3f} ({ours / 1e3:.1f} kB vs {zmbv / 1e3:.0f} kB a min)"
            name = f"Stream / ZMBV, {scene} scene, mode {mode}"
            if scene == "editor" and mode == 0:
                empty = meta["stream_bytes"] < NO_DRAWING
                line(name, figure, "<= 0.1", ratio <= 0.1 and not empty, "the stream holds no drawing" if empty else "")
            else:
                print(f"{name:<40} {figure}")


def memory(tmp):
    short, long_ = SCENE / 3, SCENE
    cap = [scene_run("--once", f"--scene={s}", f"--stream={tmp / f'm{int(s)}.kgs'}") for s in (short, long_)]
    rep = [scene_run(f"--replay={tmp / f'm{int(s)}.kgs'}") for s in (short, long_)]
    for name, (a, b) in (("capture", cap), ("replay", rep)):
        growth = b["peak_kib"] - a["peak_kib"]
        allowed = max(512, a["peak_kib"] // 50)
        line(f"Peak memory of {name}, {short:.0f} s -> {long_:.0f} s",
             f"{a['peak_kib']} -> {b['peak_kib']} KiB", f"growth <= {allowed} KiB", growth <= allowed)


def instructions(*extra):
    """Instructions of one run of record_bench, counted by callgrind."""
    with tempfile.TemporaryDirectory() as t:
        out = Path(t) / "callgrind.out"
        subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", "--",
                        str(bench / "record_bench"), *extra], check=True, capture_output=True)
        for row in out.read_text().splitlines():
            if row.startswith(("summary:", "totals:")):
                return int(row.split()[1])
    raise RuntimeError("callgrind wrote no total")


def instruction_figures(tmp):
    """The ratios again by instructions counted, which a busy machine does not change."""
    if shutil.which("valgrind") is None:
        print("(installing Debian's valgrind for the instruction counts)")
        subprocess.run(["apt-get", "update"], check=False, capture_output=True)
        if subprocess.run(["apt-get", "install", "-y", "valgrind"], capture_output=True).returncode != 0:
            print("(valgrind could not be installed: no instruction counts)")
            return
    stream, empty = tmp / "i.kgs", tmp / "empty.kgs"
    empty.write_bytes(b"")
    scene = lambda mode, secs, *extra: ("--once", f"--mode={mode}", f"--scene={secs}", *extra)
    # The recorded scene first: the replay reads its stream.
    runs = {"stream": scene(2, SCENE, f"--stream={stream}")}
    counts = {"stream": instructions(*runs["stream"])}
    runs = {"off": scene(-1, SCENE), "off0": scene(-1, 0), "on0": scene(0, SCENE), "on0_0": scene(0, 0),
            "on2_0": scene(2, 0), "replay": (f"--replay={stream}",), "replay0": (f"--replay={empty}",)}
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(runs)) as pool:
        futures = {k: pool.submit(instructions, *v) for k, v in runs.items()}
        counts.update({k: f.result() for k, f in futures.items()})
    drawing = counts["off"] - counts["off0"]
    print(f"{'Scene drawn, by instructions':<40} {drawing / 1e6:.0f} M for {SCENE} s of scene")
    for mode, on, base in ((2, "stream", "on2_0"), (0, "on0", "on0_0")):
        ratio = (counts[on] - counts[base]) / drawing
        line(f"Capture overhead mode {mode}, instructions", f"{ratio:.2f}", "<= 1.3", ratio <= 1.3)
    ratio = (counts["replay"] - counts["replay0"]) / drawing
    line("Replay / drawing, instructions", f"{ratio:.2f}", "<= 1.2", ratio <= 1.2)


def main():
    gdi()
    scene_figures()
    with tempfile.TemporaryDirectory() as t:
        tmp = Path(t)
        if counted:
            instruction_figures(tmp)
        compactness(tmp)
        memory(tmp)
    if missed:
        print(f"\n{len(missed)} goal(s) not met: " + "; ".join(missed))
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
