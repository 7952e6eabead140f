#!/usr/bin/env bash
# Sets SVCODEC's IMA ADPCM throughput beside Debian's ffmpeg (adpcm_ima_wav)
# and checks the goal: our encode and decode each at least 3 times the
# samples per second of ffmpeg's codec.
#
# Like with like: ffmpeg runs on a 100-minute, 11025 Hz mono input, best of
# RUNS runs (default 5), and the time of the same command copying the PCM
# input (-c:a pcm_s16le) is taken off, which leaves its codec without the
# start-up, reading and writing around it. Ours is svConvert in the movie
# engine's pieces on the benchmark's 10-minute run (median of 3), in
# process, so without start-up or files either. ffmpeg's whole-process
# times are printed beside.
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

"$bench" --write-input="$work/input.wav" --input-seconds=6000
"$bench" --benchmark_filter='BM_(Encode|Decode)/seconds:600$' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/bench.json" \
  --benchmark_out_format=json >/dev/null 2>&1

python3 - "$work" "${RUNS:-5}" <<'EOF'
import json, subprocess, sys, time

work, runs = sys.argv[1], int(sys.argv[2])
samples = 6000 * 11025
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

whole = {
    "encode": best(["-i", f"{work}/input.wav", "-c:a", "adpcm_ima_wav"] + block + [f"{work}/out.wav"]),
    "decode": best(["-i", f"{work}/ima.wav", "-c:a", "pcm_s16le", f"{work}/dec.wav"]),
}
# The same command with the codec left out: the PCM input copied.
copy = best(["-i", f"{work}/input.wav", "-c:a", "pcm_s16le", f"{work}/copy.wav"])
ours = {}
for b in json.load(open(f"{work}/bench.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        ours[b["run_name"].split("/")[0][3:].lower()] = b["items_per_second"]

version = subprocess.run(["ffmpeg", "-version"], capture_output=True, text=True).stdout.split()[2]
print(f"100 minutes of 11025 Hz mono ({samples} samples); ffmpeg {version}, best of {runs} runs"
      + ("" if block else " (its default block size)"))
print(f"method: ffmpeg's codec is its whole-process time less {copy:.3f} s for the same command copying "
      "the PCM input; svcodec is svConvert in process")
ok = True
for what in ("encode", "decode"):
    codec = whole[what] - copy
    rate = samples / codec if codec > 0 else float("inf")
    ratio = ours[what] / rate
    met = ratio >= goal
    ok = ok and met
    print(f"{what}  svcodec {ours[what] / 1e6:7.1f} M samples/s   "
          f"ffmpeg codec {rate / 1e6:6.1f} M samples/s ({whole[what]:.3f} s whole process)   "
          f"{ratio:5.1f}x  (goal >= {goal:.0f}x: {'met' if met else 'MISSED'})")
sys.exit(0 if ok else 1)
EOF
