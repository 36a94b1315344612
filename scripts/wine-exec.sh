#!/usr/bin/env bash
# Runs a Windows program of the cross build under the project's Wine prefix, in the
# users' Chinese locale. ctest uses it as the emulator of the cross tree.
. "$(dirname "$0")/env.sh"
export LC_ALL="$PELBO_LOCALE"
exec wine "$@"
