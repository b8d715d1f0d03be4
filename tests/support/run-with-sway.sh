#!/usr/bin/env bash
# Runs a command in a private headless sway session and returns the command's
# status; 77 (a skip) when sway cannot run here at all, saying why.
#
#   run-with-sway.sh command [arguments...]
#
# The session: sway on the headless back end with the pixman renderer and no
# input devices, two outputs (HEADLESS-1 1280x720 at 0,0 and HEADLESS-2
# 800x600 at 1280,0) on a solid background of SWAY_BACKGROUND (#336699),
# XWayland, and swaybar with a tray (the StatusNotifierWatcher) on a private
# session bus. sway refuses to run as root: as root, sway and its children run
# as the system user spinewise-test (made when missing), while the bus and the
# command run as the caller. The command gets WAYLAND_DISPLAY (an absolute
# path), SWAYSOCK, DISPLAY, DBUS_SESSION_BUS_ADDRESS and a runtime folder of
# its own; XWayland lets the caller's user in. Everything started here is stopped at the end, whatever happens.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: run-with-sway.sh command [arguments...]" >&2
  exit 2
fi
skip() { echo "run-with-sway.sh: skipped: $*"; exit 77; }
for tool in sway swaybar swaymsg Xwayland xhost dbus-daemon busctl; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-packages.sh installs it)"
done

runner=run-with-sway.sh
. "$(dirname "$0")/session-processes.sh"
unprivileged_session_user sway
chmod 755 "$work"

# The session bus, open to every user: sway's children and the command may run as two.
cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
mkfifo "$work/bus-address"
(umask 0; exec dbus-daemon --config-file="$work/bus.conf" --nofork --print-address=3 3>"$work/bus-address" \
  2>"$work/dbus.log") &
started+=($!)
exec {address_pipe}<>"$work/bus-address"
read -r -t 60 -u "$address_pipe" bus_address || { cat "$work/dbus.log" >&2; echo "no session bus" >&2; exit 1; }
exec {address_pipe}>&-
export DBUS_SESSION_BUS_ADDRESS=$bus_address

# sway's runtime folder, and a folder both sides read for what sway tells.
runtime=$work/sway-runtime
shared=$work/shared
mkdir -m 700 "$runtime"
mkdir -m 777 "$shared"
[ ${#as_session_user[@]} -eq 0 ] || chown "$session_user": "$runtime"
background=${SWAY_BACKGROUND:-#336699}
cat >"$work/sway.config" <<CONF
output HEADLESS-1 mode 1280x720 position 0 0
output HEADLESS-2 mode 800x600 position 1280 0
output * bg $background solid_color
xwayland enable
default_border none
default_floating_border none
focus_follows_mouse no
bar {
  position bottom
  status_command true
  tray_output *
}
exec xhost +si:localuser:$(id -un) >$shared/xhost.log 2>&1 && echo "\$DISPLAY" >$shared/display.new && mv $shared/display.new $shared/display
CONF
chmod 644 "$work/sway.config"

sway_environment=(env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" SWAYSOCK="$runtime/sway.sock"
  DBUS_SESSION_BUS_ADDRESS="$bus_address" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman)
(cd / && exec "${as_session_user[@]}" "${sway_environment[@]}" sway -c "$work/sway.config" >"$work/sway.log" 2>&1) &
started+=($!)
sway_answers() { swaymsg -s "$runtime/sway.sock" -t get_version; }
if ! wait_until "sway" sway_answers; then
  grep -qi "root" "$work/sway.log" && skip "sway does not run as $session_user: $(tail -1 "$work/sway.log")"
  skip "sway does not start here: $(tail -1 "$work/sway.log")"
fi
socket=$(find "$runtime" -maxdepth 1 -type s -name 'wayland-*' | head -1)
[ -n "$socket" ] || { echo "run-with-sway.sh: sway made no Wayland socket" >&2; exit 1; }
wait_until "XWayland's display" test -s "$shared/display"
watcher_registered() { busctl --user status org.kde.StatusNotifierWatcher; }
wait_until "swaybar's tray" watcher_registered

export WAYLAND_DISPLAY=$socket SWAYSOCK=$runtime/sway.sock DISPLAY=$(cat "$shared/display")
export XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

run_command "$@"
