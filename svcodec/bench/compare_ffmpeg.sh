#!/usr/bin/env bash
# Sets SVCODEC's IMA ADPCM throughput beside Debian's ffmpeg (adpcm_ima_wav)
# on the same 10-minute, 11025 Hz mono input, and checks the goal: our
# encode and decode each at least 3 times ffmpeg's samples per second.
#
# ffmpeg is timed as a whole process (start, read, convert, write), best of
# RUNS runs (default 5); ours is the benchmark's 10-minute run through
# svConvert in the movie engine's pieces, median of 3.
#
#   svcodec/bench/compare_ffmpeg.sh [build-dir]     (default: build)
#
# Installs ffmpeg with apt-get when it is missing. Exits 1 when a goal is
# missed.
set -euo pipefail

build=${1:-build}
bench="$build/svcodec/bench/svcodec_bench"

if [[ ! -x "$bench" ]]; then
  echo "no $bench: build first (cmake --build $build)" >&2
  exit 1
fi

if ! command -v ffmpeg >/dev/null; then
  echo "installing ffmpeg..." >&2
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  $sudo apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq ffmpeg >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --write-input="$work/input.wav"
"$bench" --benchmark_filter='BM_(Encode|Decode)/seconds:600$' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/bench.json" \
  --benchmark_out_format=json >/dev/null 2>&1

python3 - "$work" "${RUNS:-5}" <<'EOF'
import json, subprocess, sys, time

work, runs = sys.argv[1], int(sys.argv[2])
samples = 600 * 11025
goal = 3.0
ff = ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y"]

def run(args):
    subprocess.run(ff + args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def best(args):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        run(args)
        times.append(time.perf_counter() - start)
    return min(times)

# Blocks of 256 bytes, as ours, where this ffmpeg can be told so.
block = ["-block_size", "256"]
try:
    run(["-i", f"{work}/input.wav", "-c:a", "adpcm_ima_wav"] + block + [f"{work}/ima.wav"])
except subprocess.CalledProcessError:
    block = []
    run(["-i", f"{work}/input.wav", "-c:a", "adpcm_ima_wav", f"{work}/ima.wav"])

theirs = {
    "encode": best(["-i", f"{work}/input.wav", "-c:a", "adpcm_ima_wav"] + block + [f"{work}/out.wav"]),
    "decode": best(["-i", f"{work}/ima.wav", "-c:a", "pcm_s16le", f"{work}/dec.wav"]),
}
ours = {}
for b in json.load(open(f"{work}/bench.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        ours[b["run_name"].split("/")[0][3:].lower()] = b["items_per_second"]

version = subprocess.run(["ffmpeg", "-version"], capture_output=True, text=True).stdout.split()[2]
print(f"10 minutes of 11025 Hz mono ({samples} samples); ffmpeg {version}, best of {runs} runs"
      + ("" if block else " (its default block size)"))
ok = True
for what in ("encode", "decode"):
    rate = samples / theirs[what]
    ratio = ours[what] / rate
    met = ratio >= goal
    ok = ok and met
    print(f"{what}  svcodec {ours[what] / 1e6:7.1f} M samples/s   "
          f"ffmpeg {rate / 1e6:6.1f} M samples/s ({theirs[what]:.3f} s)   "
          f"{ratio:5.1f}x  (goal >= {goal:.0f}x: {'met' if met else 'MISSED'})")
sys.exit(0 if ok else 1)
EOF
