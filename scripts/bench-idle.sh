#!/usr/bin/env bash
# What the client costs while it is left alone under Wine, shown and then hidden in the
# tray, beside Wine's own Notepad left alone the same way (shown, then hidden).
#   scripts/bench-idle.sh [SECONDS] [SETTLE]
# For each state, after SETTLE seconds (default 5) of quiet, SECONDS (default 60) of
# samples from /proc: the process's CPU time (all threads) and its wake-ups (voluntary and
# involuntary context switches of all threads), both per second, the CPU time of the
# wineserver (which does the work of Wine's messages and waits) per second, and the
# resident memory when the sample starts; the resident memory right after each program's
# first window shows is printed below the table. A first line gives the wineserver's cost
# with only Wine's desktop and services running, so that the programs' share can be told.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"
seconds=${1:-60}
settle=${2:-5}

"$here/setup.sh"
"$here/build.sh" cross program_folder e2e_driver

trap 'stop_wine; stop_xvfb' EXIT
start_xvfb
start_wine
export LC_ALL="$PELBO_LOCALE"
driver="$PELBO_BUILD/cross/tests/e2e/e2e_driver.exe"
program="$PELBO_BUILD/cross/Pelbo-Tamrix/Pelbo-Tamrix.exe"
notepad='C:\windows\system32\notepad.exe'
title="Pelbo-Tamrix客户端"
ticks=$(getconf CLK_TCK)
run_driver() { wine "$driver" "$@" </dev/null | tr -d '\r'; }
calc() { awk "BEGIN { printf \"%.1f\", $* }"; }

# The wineserver of this prefix works in a folder named after the prefix's device and inode.
wineserver_pid() {
  local dir pid
  dir=$(printf 'server-%x-%x' "$(stat -L -c %d "$WINEPREFIX")" "$(stat -L -c %i "$WINEPREFIX")")
  for pid in $(pgrep wineserver || true); do
    [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$dir" ] && { echo "$pid"; return 0; }
  done
  return 1
}

# utime + stime of the whole process (its threads, live and ended), in clock ticks.
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
# Context switches of each live thread, as "TID COUNT" lines: each one is the thread going
# to sleep or being put off the processor, so their sum counts the wake-ups.
thread_switches() {
  grep -H 'voluntary_ctxt_switches:' /proc/"$1"/task/*/status 2>/dev/null |
    awk -F'[/:]' '{n[$5] += $NF} END {for (t in n) print t, n[t]}'
}
# The switches made since FIRST, from the counts in SEEN (read in order, the last count of
# each thread holds): a thread that ends takes its counts with it, so the threads are read
# every second of the sample, and one born during the sample counts from zero.
switches_since() {
  awk 'FNR == NR {first[$1] = $2; next} {last[$1] = $2}
       END {for (t in last) s += last[t] - first[t]; print s + 0}' "$1" "$2"
}
rss_mb() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

work="$PELBO_BUILD/bench/idle"
mkdir -p "$work"
server=$(wineserver_pid) || { echo "no wineserver for $WINEPREFIX" >&2; exit 1; }
rows=()
notes=()

# Samples process PID (none: "-") and the wineserver for the given seconds; adds a row.
sample() {
  local name=$1 state=$2 pid=$3 rss="-" c0=0 c1=0 s0 s1 t0 t1
  : > "$work/first"
  : > "$work/seen"
  if [ "$pid" != "-" ]; then
    rss=$(rss_mb "$pid"); c0=$(cpu_ticks "$pid"); thread_switches "$pid" > "$work/first"
  fi
  echo "sampling $name $state for $seconds s" >&2
  s0=$(cpu_ticks "$server")
  t0=$(date +%s.%N)
  for _ in $(seq 1 "$seconds"); do
    sleep 1
    [ "$pid" = "-" ] || thread_switches "$pid" >> "$work/seen"
  done
  t1=$(date +%s.%N)
  s1=$(cpu_ticks "$server")
  local elapsed cpu="-" wakeups="-" serverCpu
  elapsed=$(awk "BEGIN { print $t1 - $t0 }")
  if [ "$pid" != "-" ]; then
    kill -0 "$pid" 2>/dev/null || { echo "$name ended during the sample" >&2; exit 1; }
    c1=$(cpu_ticks "$pid")
    cpu=$(calc "($c1 - $c0) * 1000 / $ticks / $elapsed")
    wakeups=$(calc "$(switches_since "$work/first" "$work/seen") / $elapsed")
  fi
  serverCpu=$(calc "($s1 - $s0) * 1000 / $ticks / $elapsed")
  rows+=("$(printf '%-18s %-8s %9s %10s %16s %7s' "$name" "$state" "$cpu" "$wakeups" "$serverCpu" "$rss")")
}

# Ends the program by the message given, or by a signal when it does not end in time.
finish() {
  local pid=$1
  shift
  run_driver "$@" || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  notes+=("process $pid did not end on \"$*\" within 10 s: killed")
  kill "$pid" 2>/dev/null || true
}

sleep "$settle"
sample "(Wine alone)" idle -

# The client: its main window, then hidden in the tray by its Alt+F4 command.
wine "$program" </dev/null >/dev/null 2>&1 &
run_driver wait-process-window Pelbo-Tamrix.exe 60 "$title" >/dev/null ||
  { echo "the client's main window did not show" >&2; exit 1; }
pid=$(program_pid Pelbo-Tamrix.exe) || { echo "no process of the client" >&2; exit 1; }
notes+=("Pelbo-Tamrix.exe: RSS right after the first window $(rss_mb "$pid") MB")
sleep "$settle"
sample Pelbo-Tamrix.exe shown "$pid"
run_driver post-message "$title" 0x0111 32781 0
if ! run_driver wait-hidden "$title" 10; then
  notes+=("Pelbo-Tamrix.exe did not hide itself on its hide-to-tray command: hidden by ShowWindow")
  run_driver hide-window "$title"
  run_driver wait-hidden "$title" 10
fi
sleep "$settle"
sample Pelbo-Tamrix.exe hidden "$pid"
finish "$pid" post-message "$title" 2025 1 0

# Notepad: its window, found through its process (the title is in the user's language),
# then hidden as the client hides itself.
wine "$notepad" </dev/null >/dev/null 2>&1 &
npTitle=$(run_driver wait-process-window notepad.exe 60) ||
  { echo "Notepad's window did not show" >&2; exit 1; }
pid=$(program_pid notepad.exe) || { echo "no process of Notepad" >&2; exit 1; }
notes+=("notepad.exe: RSS right after the first window $(rss_mb "$pid") MB")
sleep "$settle"
sample notepad.exe shown "$pid"
run_driver hide-window "$npTitle"
run_driver wait-hidden "$npTitle" 10
sleep "$settle"
sample notepad.exe hidden "$pid"
finish "$pid" close-window "$npTitle"

echo "$seconds s per state after $settle s of quiet; CPU clock tick $((1000 / ticks)) ms"
printf '%-18s %-8s %9s %10s %16s %7s\n' program state "cpu ms/s" wakeups/s "wineserver ms/s" "RSS MB"
printf '%s\n' "${rows[@]}"
printf '%s\n' "${notes[@]}"
