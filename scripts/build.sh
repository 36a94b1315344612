#!/usr/bin/env bash
# Configures and builds one tree: "native" (portable code and unit tests), "cross" (the
# Windows program folder, stand-in components and Windows tests, with the development
# hooks that the demo and the tests use) or "release" (the program folder users get, in
# build/release/Pelbo-Tamrix, without those hooks; pass the service hosts as cache
# settings through PELBO_RELEASE_ARGS, for example
# PELBO_RELEASE_ARGS="-DPELBO_WEB_HOST=https://guide.example -DPELBO_UPDATE_HOST=...").
set -euo pipefail
. "$(dirname "$0")/env.sh"
tree=${1:?usage: build.sh native|cross|release [targets...]}
shift
dir="$PELBO_BUILD/$tree"
case "$tree" in
  native) args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  cross) args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PELBO_ROOT/cmake/mingw-i686.cmake") ;;
  release)
    # shellcheck disable=SC2206
    args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PELBO_ROOT/cmake/mingw-i686.cmake"
          -DPELBO_RELEASE=ON ${PELBO_RELEASE_ARGS:-})
    [ $# -gt 0 ] || set -- program_folder ;;
  *) echo "unknown tree: $tree" >&2; exit 2 ;;
esac
# The development builds trust the demo key that scripts/setup.sh made, with which the demo
# update service signs what it offers; a real release passes its own key
# (-DPELBO_UPDATE_KEY=...) in PELBO_RELEASE_ARGS.
if [ "$tree" = cross ] || { [ "$tree" = release ] && [[ "${PELBO_RELEASE_ARGS:-}" != *PELBO_UPDATE_KEY* ]]; }; then
  key=$(cat "$PELBO_BUILD/signing/demo.pub" 2>/dev/null || true)
  [ -n "$key" ] || { echo "no demo signing key: run scripts/setup.sh" >&2; exit 1; }
  args+=(-DPELBO_UPDATE_KEY="$key")
  if [ "$tree" = cross ] && ! grep -qx "PELBO_UPDATE_KEY:STRING=$key" "$dir/CMakeCache.txt" 2>/dev/null; then
    rm -f "$dir/build.ninja"
  fi
fi
# The release tree is configured every time, so that the hosts given now are the ones built.
if [ "$tree" = release ] || [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$PELBO_ROOT" -B "$dir" -G Ninja "${args[@]}" >/dev/null
fi
if [ $# -gt 0 ]; then
  cmake --build "$dir" --target "$@"
else
  cmake --build "$dir"
fi
