#!/usr/bin/env bash
# Builds the fuzz tree (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs one target for a given time:
#   scripts/fuzz.sh xml_reader 600        # ten minutes
#   scripts/fuzz.sh --list                # the targets
# The run starts from a copy of the target's seed corpus (fuzz/corpus/NAME) in
# build/fuzz/work/NAME, so the seeds in the repository stay as they are; crashing inputs
# land in build/fuzz/work/NAME/findings/. Copy one into fuzz/regressions/NAME/ once it is
# fixed, and the native test tree replays it from then on.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
if [ "${1:-}" = "--list" ]; then
  sed -n 's/^pelbo_fuzz_target(\([a-z_]*\).*/\1/p' "$PELBO_ROOT/fuzz/CMakeLists.txt"
  exit 0
fi
target=${1:?usage: fuzz.sh TARGET SECONDS [libFuzzer options...]}
seconds=${2:-60}
shift 2 || shift $#
"$here/setup.sh"
dir="$PELBO_BUILD/fuzz"
[ -f "$dir/build.ninja" ] || CC=clang CXX=clang++ cmake -S "$PELBO_ROOT" -B "$dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELBO_FUZZ=ON >/dev/null
cmake --build "$dir" --target "${target}_fuzz"
work="$dir/work/$target"
mkdir -p "$work/corpus" "$work/findings"
cp -rn "$PELBO_ROOT/fuzz/corpus/$target/." "$work/corpus/" 2>/dev/null || true
dict="$PELBO_ROOT/fuzz/$target.dict"
extra=()
[ -f "$dict" ] && extra+=("-dict=$dict")
cd "$work"
exec "$dir/fuzz/${target}_fuzz" "$work/corpus" -max_total_time="$seconds" -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix="$work/findings/" -print_final_stats=1 "${extra[@]}" "$@"
