#!/usr/bin/env bash
# Download throughput: the client's downloader (the bench driver over DownloadFile, with
# its 4096-byte chunks, a registry write per chunk and the digest check the service asks
# for, under Wine on WinINet) beside curl fetching the same 64 MiB package from the demo
# update service into the same folder.
#   scripts/bench-download.sh [RUNS] [MIB]
# Prints each run and the medians, the ratio downloader/curl, the cost of the
# downloader's per-chunk registry write, timed alone for as many writes as the download
# makes, the WinINet transfer alone (reads into memory, in 4 KiB and 64 KiB pieces), and
# the floor that 4 KiB reads with a record after each set on this platform: the 4 KiB
# transfer plus the registry writes, with the downloader's ratio to it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
runs=${1:-5}
mib=${2:-64}
size=$((mib * 1024 * 1024))

"$here/build.sh" cross download_bench
driver="$PELBO_BUILD/cross/download_bench.exe"
work="$PELBO_BUILD/bench/download"
rm -rf "$work"
mkdir -p "$work"

cat > "$work/catalogue.json" <<EOF
{"result": 0, "version": "1.0.0.2.Zereru", "forced": 0, "note": "bench",
 "updates": [{"id": "big", "name": "resource.exe", "generated": $size}]}
EOF
python3 "$PELBO_ROOT/tests/services/update_service.py" --port 0 --lifetime 3600 \
  --catalogue "$work/catalogue.json" --ready-file "$work/port" >/dev/null &
service=$!
. "$here/xvfb.sh"
trap 'kill $service 2>/dev/null || true; stop_wine; stop_xvfb' EXIT
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
url="http://127.0.0.1:$port/packages/generated-$size.bin"
start_xvfb
start_wine

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
calc() { awk "BEGIN { print $* }"; }

winwork=$(LC_ALL=C wine winepath -w "$work" 2>/dev/null | tr -d '\r')
: > "$work/curl.times"; : > "$work/client.times"; : > "$work/registry.times"
: > "$work/read4k.times"; : > "$work/read64k.times"
: > "$work/sizing.times"; : > "$work/write.times"; : > "$work/hash.times"; : > "$work/yield.times"
chunks=$((size / 4096))
run_driver() { LC_ALL="$PELBO_LOCALE" wine "$driver" "$@" </dev/null | tr -d '\r'; }
for i in $(seq 1 "$runs"); do
  rm -f "$work/curl.bin"
  curl -sf -o "$work/curl.bin" -w '%{time_total}\n' "$url" >> "$work/curl.times"
  [ "$(stat -c %s "$work/curl.bin")" = "$size" ] || { echo "curl fetched a short file" >&2; exit 1; }
  [ -n "${digest:-}" ] || digest=$(sha256sum "$work/curl.bin" | cut -d' ' -f1)
  # Signed as the demo service signs, for a driver built with the demo key.
  [ -n "${signature:-}" ] || signature=$("$PELBO_BUILD/signing/pelbo-sign" sign \
    --key "$PELBO_BUILD/signing/demo.key" --id bench --name resource.exe \
    --version 1.0.0.2.Zereru "$work/curl.bin" | sed -n 's/^signature=//p')
  out=$(run_driver download "$url" "$winwork\\client.bin" "$digest" "$signature")
  echo "$out" | grep -q "^complete $size\$" || { echo "downloader: $out" >&2; exit 1; }
  echo "$out" | sed -n 's/^seconds //p' >> "$work/client.times"
  echo "$out" | sed -n 's/^sizing //p' >> "$work/sizing.times"
  run_driver registry "$chunks" | sed -n 's/^seconds //p' >> "$work/registry.times"
  run_driver read "$url" 4096 | sed -n 's/^seconds //p' >> "$work/read4k.times"
  run_driver read "$url" 65536 | sed -n 's/^seconds //p' >> "$work/read64k.times"
  parts=$(run_driver parts "$winwork\\parts.bin" "$chunks")
  echo "$parts" | sed -n 's/^write //p' >> "$work/write.times"
  echo "$parts" | sed -n 's/^hash //p' >> "$work/hash.times"
  echo "$parts" | sed -n 's/^yield //p' >> "$work/yield.times"
  echo "run $i: curl $(tail -1 "$work/curl.times") s, downloader $(tail -1 "$work/client.times") s," \
       "$chunks registry writes $(tail -1 "$work/registry.times") s," \
       "WinINet reads alone $(tail -1 "$work/read4k.times") s (4 KiB), $(tail -1 "$work/read64k.times") s (64 KiB)," \
       "floor $(calc "$(tail -1 "$work/read4k.times") + $(tail -1 "$work/registry.times")") s"
done
rm -f "$work/curl.bin" "$work/client.bin"

c=$(median < "$work/curl.times")
d=$(median < "$work/client.times")
r=$(median < "$work/registry.times")
r4=$(median < "$work/read4k.times")
r64=$(median < "$work/read64k.times")
printf 'median of %d runs, %d MiB: curl %.3f s (%.1f MiB/s), downloader %.3f s (%.1f MiB/s)\n' \
  "$runs" "$mib" "$c" "$(calc "$mib / $c")" "$d" "$(calc "$mib / $d")"
printf 'ratio downloader/curl: %.2f\n' "$(calc "$d / $c")"
printf 'per-chunk registry write: %.1f us each, %.3f s for the %d chunks, %.0f%% of the download\n' \
  "$(calc "$r * 1000000 / $chunks")" "$r" "$chunks" "$(calc "$r * 100 / $d")"
printf 'the transfer alone (WinINet into memory): %.3f s in 4 KiB reads, %.3f s in 64 KiB reads\n' "$r4" "$r64"
printf 'the size query %.3f s; the rest of a chunk, alone: file writes %.3f s, digest %.3f s, yields %.3f s\n' \
  "$(median < "$work/sizing.times")" "$(median < "$work/write.times")" "$(median < "$work/hash.times")" "$(median < "$work/yield.times")"
f=$(calc "$r4 + $r")
printf 'floor (4 KiB transfer + registry writes): %.3f s; downloader/floor: %.2f\n' "$f" "$(calc "$d / $f")"
