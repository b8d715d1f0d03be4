#!/usr/bin/env bash
# Runs a command in a private headless weston session and returns the
# command's status; 77 (a skip) when weston cannot run here at all, saying why.
#
#   run-with-weston.sh command [arguments...]
#
# The session: weston's desktop shell on the headless back end with the pixman
# renderer, one 1280x720 output on a solid background of WESTON_BACKGROUND
# (#336699) without a panel or animations, XWayland, and the debug protocols (so that
# weston-screenshooter may read the screen). weston offers no layer shell and
# no tray. As root, weston and its children run as the system user
# spinewise-test, while the command runs as the caller. The command gets
# WAYLAND_DISPLAY (an absolute path), DISPLAY (XWayland, which lets the
# caller's user in), a private session bus and a runtime folder of its own.
# Everything started here is stopped at the end, whatever happens.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: run-with-weston.sh command [arguments...]" >&2
  exit 2
fi
skip() { echo "run-with-weston.sh: skipped: $*"; exit 77; }
for tool in weston Xwayland xhost dbus-run-session; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-packages.sh installs it)"
done

runner=run-with-weston.sh
. "$(dirname "$0")/session-processes.sh"
unprivileged_session_user weston
chmod 755 "$work"

runtime=$work/weston-runtime
mkdir -m 700 "$runtime"
[ ${#as_session_user[@]} -eq 0 ] || chown "$session_user": "$runtime"
background=${WESTON_BACKGROUND:-#336699}
cat >"$work/weston.ini" <<CONF
[shell]
background-color=0xff${background#\#}
panel-position=none
animation=none
close-animation=none
startup-animation=none
focus-animation=none
CONF
chmod 644 "$work/weston.ini"
touch "$work/weston.log"
chmod 666 "$work/weston.log"

weston_environment=(env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime")
(cd / && exec "${as_session_user[@]}" "${weston_environment[@]}" weston --backend=headless-backend.so --use-pixman \
  --width=1280 --height=720 --xwayland --debug --socket=wayland-weston --config="$work/weston.ini" \
  >"$work/weston.log" 2>&1) &
started+=($!)
socket=$runtime/wayland-weston
xwayland_listens() { [ -S "$socket" ] && grep -q 'xserver listening on display' "$work/weston.log"; }
wait_until "weston" xwayland_listens || skip "weston does not start here: $(tail -1 "$work/weston.log")"
display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -1)
# The first client starts XWayland, which admits only weston's user until told.
admit_caller() { "${as_session_user[@]}" env DISPLAY="$display" xhost +si:localuser:"$(id -un)"; }
wait_until "XWayland" admit_caller || { echo "run-with-weston.sh: XWayland did not start" >&2; exit 1; }

export WAYLAND_DISPLAY=$socket DISPLAY=$display
export XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

run_command "$(dirname "$0")/run-with-private-bus.sh" "$@"
