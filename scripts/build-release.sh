#!/usr/bin/env bash
# Builds a release for VERSION (four numbers, e.g. 1.0.0.2): the release tree of
# `build.sh release` (build/release, no development hooks) with that version, and its
# installer and resource package, build/release/installer/Pelbo-Tamrix-Setup-VERSION.exe
# and Pelbo-Tamrix-Resource-VERSION.exe. Further arguments go
# to CMake, for example the real hosts:
#   scripts/build-release.sh 1.0.0.2 -DPELBO_WEB_HOST=https://tv.example -DPELBO_UPDATE_HOST=upd.example
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/env.sh"
version=${1:?usage: build-release.sh VERSION [cmake options...]}
shift
"$here/setup.sh"
PELBO_RELEASE_ARGS="-DPELBO_VERSION=$version ${PELBO_RELEASE_ARGS:-} $*" "$here/build.sh" release installer
for name in Setup Resource; do
  package="$PELBO_BUILD/release/installer/Pelbo-Tamrix-$name-$version.exe"
  echo "release: $package ($(stat -c %s "$package") bytes)"
done
