# Starts a private Xvfb display and sets DISPLAY; sourced by the scripts that need one.
# The display ends with the calling script (stop_xvfb is set as an exit trap by callers).
start_xvfb() {
  local n
  for n in $(seq 91 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    PELBO_XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$PELBO_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2
  return 1
}

stop_xvfb() {
  [ -n "${PELBO_XVFB_PID:-}" ] && kill "$PELBO_XVFB_PID" 2>/dev/null || true
}

# A persistent wineserver and a booted prefix make each Wine process start in ~20 ms.
# A process that holds Wine's desktop open does the same for its desktop window. It must
# be up before any test runs: the desktop process inherits the output of whichever
# process starts it, and a test's output that never closes would keep ctest waiting.
start_wine() {
  wineserver -p
  LC_ALL="$PELBO_LOCALE" wineboot </dev/null >/dev/null 2>&1 || true
  local driver="$PELBO_BUILD/cross/tests/e2e/e2e_driver.exe"
  if [ -f "$driver" ]; then
    LC_ALL="$PELBO_LOCALE" wine "$driver" hold </dev/null >/dev/null 2>&1 &
    LC_ALL="$PELBO_LOCALE" wine "$driver" wait-window pelbo-desktop-keeper 60 \
      </dev/null >/dev/null 2>&1 || echo "warning: Wine's desktop keeper did not start" >&2
  fi
}

stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
