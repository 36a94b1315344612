#!/usr/bin/env bash
# Memory over a long page session. The guide page's own calls, made by a script that the
# development client fetches from the guide host and runs with the page's external object
# (as the demo does where no page engine shows the page): REQUESTS play requests of live channels ("FireEvent2"), with a cookie round
# trip ("setCookie", "getCookie") every 10th request and a reservation sent and deleted
# every 100th, ROUNDS times over. The client's resident memory is read every STEP requests.
# Beside it the same session with the play calls left out (cookies and reservations only).
#   scripts/bench-page-session.sh [REQUESTS] [STEP] [ROUNDS]
# Defaults: 50000 requests, read every 10000, two rounds. The script tells its progress
# through a cookie ("pelbo-bench-progress"), which this script reads from the cookie file;
# the memory is the Linux process's VmRSS. Printed: the memory at each step, the growth per
# STEP requests after the first step (which also holds the first use of everything), and
# the memory once the session has ended and the client has had its messages for a while.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
. "$here/xvfb.sh"
requests=${1:-50000}
step=${2:-10000}
rounds=${3:-2}
settle=${SETTLE:-5}

"$here/setup.sh"
"$here/build.sh" cross program_folder e2e_driver

# The guide host, as in the demo: the client fetches the session's script from there and
# runs it as a document of the guide's origin. Its pages are the guide's own files and the
# sessions' scripts.
work="$PELBO_BUILD/bench/page-session"
pages="$work/pages"
rm -rf "$pages"
mkdir -p "$pages"
cp "$PELBO_ROOT"/tests/services/pages/* "$pages"/
rm -f "$work/web-host.ready"
python3 "$PELBO_ROOT/tests/services/web_host.py" --port 18080 --pages "$pages" \
  --ready-file "$work/web-host.ready" --log "$work/web-requests.log" \
  >"$work/web-host.out" 2>&1 &
web_host=$!
for _ in $(seq 1 100); do [ -s "$work/web-host.ready" ] && break; sleep 0.1; done
[ -s "$work/web-host.ready" ] ||
  { kill "$web_host" 2>/dev/null; echo "the guide host did not start on port 18080 (taken?): see $work/web-host.out" >&2; exit 1; }
trap 'kill "$web_host" 2>/dev/null || true; stop_wine; stop_xvfb' EXIT
start_xvfb
start_wine
export LC_ALL="$PELBO_LOCALE"
driver="$PELBO_BUILD/cross/tests/e2e/e2e_driver.exe"
program="$PELBO_BUILD/cross/Pelbo-Tamrix/Pelbo-Tamrix.exe"
title="Pelbo-Tamrix客户端"
run_driver() { wine "$driver" "$@" </dev/null | tr -d '\r'; }

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# The cookie file is UTF-16 with a byte-order mark; the progress is the value of the key
# "Cookies" in the section named after the cookie.
cookies=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming' -type d | head -n 1)/Pelbo/EPGCookies.ini
progress() {
  [ -f "$cookies" ] || return 0
  # Read through a pipe: iconv maps a file it is given, and the client rewrites the file
  # while it is read.
  cat "$cookies" 2>/dev/null | iconv -f UTF-16 -t UTF-8 2>/dev/null | tr -d '\r' |
    awk '/^\[/ {inside = ($0 == "[pelbo-bench-progress]")} inside && /^Cookies=/ {sub(/^Cookies=/, ""); print}' ||
    true
}

# The session's script: `plays` 1 makes the play requests, 0 leaves them out.
write_session() {
  local file=$1 plays=$2
  cat >"$file" <<JS
var total = $((requests * rounds)), step = $step, plays = $plays;
external.setCookie("pelbo-bench-progress", "0");
for (var i = 1; i <= total; i++) {
  if (plays) {
    var channel = i % 64;
    external.FireEvent2("pelbo://live/" + channel, "p2p", channel, "频道" + channel,
                        "19:35", "", "21:45", "hd");
  }
  if (i % 10 == 0) {
    external.setCookie("pelbo-bench", "value" + i);
    if (external.getCookie("pelbo-bench") != "value" + i) throw new Error("cookie lost");
  }
  if (i % 100 == 0) {
    external.SendReservation("pelbo-bench", "r" + i, "体育频道", "比赛" + i,
                             "2026-12-13 20:00:00", "m" + i);
    external.DeleteReservation("pelbo-bench", "r" + i);
  }
  if (i % step == 0) external.setCookie("pelbo-bench-progress", String(i));
}
external.setCookie("pelbo-bench-progress", "done");
JS
}

results=()
# Runs one session; adds its rows to the results.
session() {
  local name=$1 plays=$2
  write_session "$pages/session-$name.js" "$plays"
  [ -f "$cookies" ] && rm -f "$cookies"
  PELBO_GUIDE_SCRIPTS="http://127.0.0.1:18080/session-$name.js" wine "$program" \
    </dev/null >/dev/null 2>&1 &
  run_driver wait-process-window Pelbo-Tamrix.exe 60 "$title" >/dev/null ||
    { echo "the client's main window did not show" >&2; exit 1; }
  local pid
  pid=$(program_pid Pelbo-Tamrix.exe) || { echo "no process of the client" >&2; exit 1; }
  local seen="" now start=$SECONDS previous="" first="" last="" last_step="" line
  local total=$((requests * rounds))
  echo "session $name: process $pid" >&2
  while :; do
    kill -0 "$pid" 2>/dev/null || { echo "the client ended during the session" >&2; exit 1; }
    now=$(progress)
    # A value read while the file is rewritten can be cut short: only whole steps count.
    case "$now" in
      done) ;;
      *[!0-9]* | "") now="" ;;
      *) [ $((now % step)) -eq 0 ] || now="" ;;
    esac
    if [ -n "$now" ] && [ "$now" != "$seen" ]; then
      seen=$now
      local rss
      rss=$(rss_kb "$pid")
      # The last step and the end come together: the end stands for the last step.
      if [ "$now" = done ]; then
        [ "$last_step" = "$total" ] && break
        now=$total
      fi
      line=$(printf '%-10s %9s %10s' "$name" "$now" "$rss")
      if [ -n "$previous" ] && [ "$now" != 0 ]; then
        line+=$(printf ' %+10d' $((rss - previous)))
      fi
      [ "$now" = "$step" ] && first=$rss
      last=$rss
      last_step=$now
      previous=$rss
      results+=("$line   $((SECONDS - start)) s")
      [ "$now" = "$total" ] && [ "$seen" = done ] && break
    fi
    [ $((SECONDS - start)) -lt 3600 ] || { echo "the session did not end within an hour" >&2; exit 1; }
    sleep 0.05
  done
  sleep "$settle"
  local after
  after=$(rss_kb "$pid")
  local steps=$(( (requests * rounds) / step - 1 ))
  if [ -n "$first" ] && [ "$steps" -gt 0 ]; then
    results+=("$(printf '%-10s growth per %d requests after the first %d: %d KB (%.0f bytes a request); %d s after the end: %d KB' \
      "$name" "$step" "$step" $(( (last - first) / steps )) \
      "$(awk "BEGIN { print ($last - $first) * 1024 / ($steps * $step) }")" "$settle" "$after")")
  fi
  run_driver post-message "$title" 2025 1 0 || true
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  echo "the client did not end within 10 s: killed" >&2
  kill "$pid" 2>/dev/null || true
}

session plays 1
session no-plays 0
printf '%-10s %9s %10s %10s\n' session requests "RSS KB" "growth KB"
printf '%s\n' "${results[@]}"
