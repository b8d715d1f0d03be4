#!/usr/bin/env bash
# Runs a command on a private virtual X server and returns the command's status.
#
#   run-with-xvfb.sh [--wm] [--tray] [--screen WxHxD] [--] command [arguments...]
#
#   --wm      start the openbox window manager first
#   --tray    start a system tray host (trayer) first
#   --screen  the X screen's size and depth (1280x1024x24 by default)
#
# The server takes a free display number (tried at random) and is ready when
# the command starts, with DISPLAY set; everything started here is stopped at
# the end, whatever happens.
set -euo pipefail

with_wm=false
with_tray=false
screen=1280x1024x24
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) with_wm=true; shift ;;
    --tray) with_tray=true; shift ;;
    --screen) screen=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "run-with-xvfb.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: run-with-xvfb.sh [--wm] [--tray] [--screen WxHxD] [--] command [arguments...]" >&2
  exit 2
fi

runner=run-with-xvfb.sh
. "$(dirname "$0")/session-processes.sh"

# Xvfb writes its display number to the pipe once it accepts connections.
# Servers of other sandboxes on this machine share the abstract socket names
# but not the lock files: a number whose abstract socket is taken would send
# our clients to their server, so such a start is stopped and another number
# tried.
start_xvfb() {
  local candidate=$1 pipe
  rm -f "$work/display"
  mkfifo "$work/display"
  Xvfb ":$candidate" -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  # Opened for reading and writing, the pipe does not block when Xvfb fails early.
  exec {pipe}<>"$work/display"
  number=
  # A server that ended (its number was taken) writes nothing: stop waiting then.
  for _ in $(seq 60); do
    read -r -t 1 -u "$pipe" number && break
    kill -0 "$xvfb" 2>/dev/null || break
  done
  exec {pipe}>&-
  if [ -n "$number" ] && ! grep -q "already running\|already active" "$work/xvfb.log"; then
    started+=("$xvfb")
    return 0
  fi
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  return 1
}
for attempt in 1 2 3 4 5 6 7 8; do
  start_xvfb $((RANDOM % 30000 + 1000)) && break
  if [ "$attempt" = 8 ]; then
    echo "run-with-xvfb.sh: Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
  fi
done
export DISPLAY=":$number"
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11

# Openbox sometimes fails to open a display that is ready, on a loaded
# machine: it ends at once then, and is started again.
start_openbox() {
  local wm
  openbox --sm-disable >>"$work/openbox.log" 2>&1 &
  wm=$!
  started+=("$wm")
  for _ in $(seq 1200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
if $with_wm; then
  for attempt in 1 2 3 4; do
    start_openbox && break
    if [ "$attempt" = 4 ]; then
      echo "run-with-xvfb.sh: openbox did not start" >&2
      cat "$work"/*.log >&2 2>/dev/null || true
      exit 1
    fi
  done
fi

if $with_tray; then
  trayer --edge top --align right --widthtype request --height 24 >"$work/trayer.log" 2>&1 &
  started+=($!)
  # trayer takes the tray selection before it shows its panel window.
  wait_until "the tray host" xdotool search --class trayer
fi

run_command "$@"
