#!/usr/bin/env bash
# Runs every benchmark with repetitions and writes one table: figure, median,
# goal. Usage: run-bench.sh BUILD [REPETITIONS]
#
# Single-threaded benchmarks run pinned to one processor (the last one this
# process may use, or BENCH_CPU), so that other work on the machine moves
# them less; the start-up (which unpacks art on several processors) and the
# simulator's all-jobs figure run on every processor. The main menu's share
# of a processor is measured as scripts/measure-menu.sh measures it, on SDL's
# dummy driver and, when Xvfb is installed, on an X server of its own; the
# score server on PostgreSQL by server/bench/scored_pg_bench.sh when PostgreSQL is
# installed. The table goes to standard output and to BUILD/bench/table.md.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${2:-9}
root=$(cd "$(dirname "$0")/.." && pwd)
bench=$build/bench
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cpu=${BENCH_CPU:-$(taskset -pc $$ | sed -E 's/.*: *//; s/.*[,-]//')}
pin() { taskset -c "$cpu" "$@"; }

# One benchmark binary, its medians as JSON in $work/NAME.json.
run() {
  local name=$1 pinned=$2
  shift 2
  echo "bench: $name" >&2
  local cmd=("$bench/$name" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true
             --benchmark_format=json --benchmark_out="$work/$name.json" --benchmark_out_format=json "$@")
  if [ "$pinned" = yes ]; then (cd "$bench" && pin "${cmd[@]}" >/dev/null); else (cd "$bench" && "${cmd[@]}" >/dev/null); fi
}
run play_draw_bench yes
run graphics_bench yes
run present_bench yes
run rules_bench yes
run frame_wait_bench yes
run replay_bench yes
run scored_bench yes --benchmark_filter=BM_VerifyUpload
cp "$work/scored_bench.json" "$work/scored_one.json"
# The server under 50 clients runs once a process (each recorded game
# verifies once): three processes, the median of them.
for n in 1 2 3; do
  run scored_bench no --benchmark_filter=BM_ServerUploads --benchmark_repetitions=1
  cp "$work/scored_bench.json" "$work/scored_many$n.json"
done
run game_bench yes --benchmark_filter=BM_MainMenuFrame
cp "$work/game_bench.json" "$work/game_menu.json"
run game_bench no --benchmark_filter=BM_StartToFirstFrame

# The main menu's share of a processor, the median of three runs.
menu_share() {
  local shares=()
  for _ in 1 2 3; do
    shares+=("$(bash "$root/scripts/measure-menu.sh" "$build" 10 | sed -E 's/.*: ([0-9.]+)% .*/\1/')")
  done
  printf '%s\n' "${shares[@]}" | sort -n | sed -n 2p
}
echo "bench: main menu, dummy driver" >&2
menu_dummy=$(env -u DISPLAY SDL_VIDEODRIVER=dummy bash -c "$(declare -f menu_share); root=$root build=$build; menu_share")
menu_x="-"
if command -v Xvfb >/dev/null; then
  echo "bench: main menu, Xvfb" >&2
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  if [ -s "$work/display" ]; then
    sleep 0.5
    menu_x=$(env -u SDL_VIDEODRIVER DISPLAY=":$(tr -d '\n' <"$work/display")" \
             bash -c "$(declare -f menu_share); root=$root build=$build; menu_share")
  fi
fi

# The greedy simulator: games a second with one job and with one a processor.
sim_rate() {
  local jobs=$1 games=$2 start end
  start=$(date +%s.%N)
  "$build/yolkshaper-sim" --games "$games" --seed 7 --jobs "$jobs" >/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v n=$((4 * games)) 'BEGIN { printf "%.1f", n / (e - s) }'
}
echo "bench: simulator" >&2
processors=$(nproc)
sim_one=$(pin bash -c "$(declare -f sim_rate); build=$build; sim_rate 1 60")
sim_all=$(sim_rate "$processors" $((60 * processors)))

# The score server on PostgreSQL (one server and three, 200 clients), when
# PostgreSQL's server programs are installed: three rounds of 5 s each.
echo "bench: score server on PostgreSQL" >&2
bash "$root/server/bench/scored_pg_bench.sh" "$build" 3 5 200 >"$work/pg.txt" 2>"$work/pg.log" || true
pg_rate() { sed -nE "s/^postgresql servers $1 .*submissions_per_s median ([0-9.]+) .*latency_p99_ms median ([0-9.]+).*/\1 \2/p" "$work/pg.txt"; }
pg_one=$(pg_rate 1)
pg_three=$(pg_rate 3)

python3 - "$work" "$menu_dummy" "$menu_x" "$sim_one" "$sim_all" "$processors" "$build/bench/table.md" \
  "$pg_one" "$pg_three" <<'EOF'
import json, sys
work, menu_dummy, menu_x, sim_one, sim_all, processors, out, pg_one, pg_three = sys.argv[1:]

def medians(name, clock="real_time"):
    with open(f"{work}/{name}.json") as f:
        runs = json.load(f)["benchmarks"]
    return {r["run_name"]: (r[clock], r["time_unit"]) for r in runs if r.get("aggregate_name", "median") == "median"}

# Items a second of a benchmark's median (or only) run; 0 for a run that
# stopped with an error.
def per_second(name):
    with open(f"{work}/{name}.json") as f:
        runs = json.load(f)["benchmarks"]
    rates = [r.get("items_per_second", 0) for r in runs
             if r.get("aggregate_name", "median") == "median" and not r.get("error_occurred")]
    return rates[0] if rates else 0.0

# A counter of a benchmark's median (or only) run.
def counter(name, run, key):
    with open(f"{work}/{name}.json") as f:
        runs = json.load(f)["benchmarks"]
    return next(r[key] for r in runs if r["run_name"] == run and r.get("aggregate_name", "median") == "median")

def rate(value):
    return f"{value:.0f} /s" if value > 0 else "- (the run failed)"

def t(table, run, unit="ms"):
    value, have = table[run]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return value * scale[have] / scale[unit]

draw, graphics, present = medians("play_draw_bench"), medians("graphics_bench"), medians("present_bench")
rules, menu, start = medians("rules_bench"), medians("game_menu"), medians("game_bench")
wait = medians("frame_wait_bench", "cpu_time")
replay = medians("replay_bench")
rows = [
    ("busy play frame (61 eggs, 30 popups, 40 sparkles)", f"{t(draw, 'BM_DrawPlayArea'):.3f} ms", "<= 1.0 ms"),
    ("its 30 popups and 40 sparkles", f"{t(draw, 'BM_PopupsAndSparkles', 'us'):.0f} us", "-"),
    ("the same with the largest burst of cleared rows", f"{t(draw, 'BM_DrawPlayAreaWithBurst'):.3f} ms", "<= 1.0 ms"),
    ("90 popup outlines at spread 2: nine fills / one pass",
     f"{t(draw, 'BM_PopupOutlines/merged:0/spread:2', 'us'):.0f} / "
     f"{t(draw, 'BM_PopupOutlines/merged:1/spread:2', 'us'):.0f} us", "-"),
    ("main menu frame, drawn and presented (dummy driver)",
     f"{t(menu, 'BM_MainMenuFrame/manual_time', 'us'):.0f} us", "-"),
    ("frame wait at 30 frames/s, CPU a frame: 1 ms steps / one sleep",
     f"{t(wait, 'BM_FrameWait/one_sleep:0', 'us'):.0f} / {t(wait, 'BM_FrameWait/one_sleep:1', 'us'):.0f} us", "-"),
    ("main menu, share of one processor (dummy driver)", f"{menu_dummy} %", "<= 2.5 %"),
    ("main menu, share of one processor (Xvfb)", f"{menu_x} %" if menu_x != "-" else "- (no Xvfb)", "<= 10 %"),
    ("ConvertScreen 5-6-5 to 32 bits / memcpy of a 32-bit frame: timed in turns (as separate benchmarks)",
     f"{counter('present_bench', 'BM_ConvertScreen32PerMemcpy/manual_time', 'per_memcpy'):.2f} "
     f"({t(present, 'BM_ConvertScreen32/offset:0') / t(present, 'BM_Memcpy32Frame'):.2f})", "<= 1.3"),
    ("opaque full-screen copy / memcpy of the frame",
     f"{t(graphics, 'BM_OpaqueCopy800x600') / t(graphics, 'BM_Memcpy800x600'):.2f}", "-"),
    ("present, menu-like frame (window surface, rows compared / all converted)",
     f"{t(present, 'BM_Present/renderer:0/frame:1/compare:1', 'us'):.0f} / "
     f"{t(present, 'BM_Present/renderer:0/frame:1/compare:0', 'us'):.0f} us", "-"),
    ("start-up to the first frame of the main menu", f"{t(start, 'BM_StartToFirstFrame/manual_time'):.1f} ms",
     "<= 30 ms"),
    ("greedy simulator, one job", f"{sim_one} games/s", "-"),
    (f"greedy simulator, {processors} jobs", f"{sim_all} games/s", ">= 200 games/s"),
    ("greedy Easy game (rules only)", f"{t(rules, 'BM_WholeGame/kind:1/bot:1'):.1f} ms", "-"),
    ("ten-minute replay played again / inspected",
     f"{t(replay, 'BM_ReplayTenMinutes'):.1f} ms / {t(replay, 'BM_InspectTenMinutes', 'us'):.0f} us", "-"),
    ("score server: uploads verified, one core", rate(per_second('scored_one')), "-"),
    ("score server: uploads verified under 50 clients", rate(sorted(per_second(f'scored_many{n}') for n in (1, 2, 3))[1]), "-"),
]
for servers, figures in (("one server", pg_one), ("three servers", pg_three)):
    submissions, p99 = (figures.split() + ["-"])[:2] if figures else ("-", "-")
    rows.append((f"score server on PostgreSQL, {servers}, 200 clients: submissions/s, p99 latency",
                 f"{submissions} /s, {p99} ms" if figures else "- (no PostgreSQL)", "-"))
lines = ["| figure | median | goal |", "|---|---|---|"] + [f"| {a} | {b} | {c} |" for a, b, c in rows]
text = "\n".join(lines) + "\n"
with open(out, "w") as f:
    f.write(text)
print(text, end="")
EOF
