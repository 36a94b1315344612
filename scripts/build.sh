#!/usr/bin/env bash
# Configures and builds one tree: "native" (portable code and unit tests) or "cross"
# (the Windows program folder, stand-in components and Windows tests).
set -euo pipefail
. "$(dirname "$0")/env.sh"
tree=${1:?usage: build.sh native|cross [targets...]}
shift
dir="$PELBO_BUILD/$tree"
case "$tree" in
  native) args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  cross) args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PELBO_ROOT/cmake/mingw-i686.cmake") ;;
  *) echo "unknown tree: $tree" >&2; exit 2 ;;
esac
[ -f "$dir/build.ninja" ] || cmake -S "$PELBO_ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
