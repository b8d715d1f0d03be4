#!/usr/bin/env bash
# The real program's status icon in a real XEmbed tray host (trayer), its
# panel tinted one colour, taken in each state the program can be brought to:
#
#   standing-by  the preferences window is open (it has the camera)
#   good         the replayed face above the eye level, live mode
#   poor         the face below it
#   no-face      a lit picture without a face (a smooth, seeded pattern)
#   paused       "Pause" chosen in the tray menu
#   no-camera    the replayed camera's folder taken away
#
# Each is the tray host's panel as the screen shows it, written as
# <output folder>/<state>.png. Run on a private X server with a window manager
# and no tray host:
#
#   tests/support/run-with-xvfb.sh --wm tools/shoot-tray-states.sh <spinewise> <face picture> <tint 0xRRGGBB> <output folder>
#
# Every step waits on a marker (a log line, a window, the panel's pixels
# changing and then holding still), for at most a minute.
set -euo pipefail

program=$1
picture=$2
tint=$3
out=$4
mkdir -p "$out"

work=$(mktemp -d "${TMPDIR:-/tmp}/spinewise-tray.XXXXXX")
pid=
tray=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$tray" ] && kill "$tray" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private-home.sh"
use_private_home
log=$work/spinewise.log

fail() { echo "shoot-tray-states: $*" >&2; echo "--- program output" >&2; cat "$log" >&2 2>/dev/null; exit 1; }

# The face in the upper or lower half of the camera's frame (show_face up|down).
. "$(dirname "$0")/../tests/integration/replayed-face.sh"
replay_face "$picture"
convert -size 480x480 -seed 7 plasma:grey40-grey80 "$work/blank.png"

# Live mode, the eye level halfway, posture times long enough that no posture
# is confirmed (the overlay never covers the panel), the preferences window
# shown on start-up, an empty history (the menu's first enabled entry is Pause).
python3 - "$XDG_DATA_HOME/com.brightfold.spinewise/preferences.plist" <<'PY'
import json, sys
json.dump({"scheduleInterval": 0, "correctPostureTime": 3600, "poorPostureTime": 3600, "unknownPostureTime": 3600,
           "eyeLevelInPercent": 0.5, "notificationColor": {"red": 1, "green": 0.35, "blue": 0.2, "alpha": 1},
           "notificationTransparency": 0.5, "playNotificationSound": False, "notificationSoundFilename": "Basso.wav",
           "keyCombo": {"keyCode": 35, "modifiers": 0x100 | 0x800, "doubledModifiers": False},
           "showStatusBarItem": True, "showPreferencesWindowOnStartUp": True, "launchAtLogin": False,
           "history": []}, open(sys.argv[1], "w"))
PY

# Polls `condition` (a shell command) every 0.2 s for up to a minute.
wait_for() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

trayer --edge top --align right --widthtype request --height 24 --transparent true --alpha 0 --tint "$tint" \
  >"$work/trayer.log" 2>&1 &
tray=$!
tray_window() { xdotool search --onlyvisible --class trayer 2>/dev/null | head -1; }
tray_shown() { [ -n "$(tray_window)" ]; }
wait_for tray_shown || fail "trayer did not start: $(cat "$work/trayer.log")"

# The panel as the screen shows it.
grab_panel() {
  eval "$(xdotool getwindowgeometry --shell "$(tray_window)")"
  import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage "$1"
}
pixels() { convert "$1" rgba:- | md5sum; }

# Waits until the panel differs from the last state taken and looks the same
# in two grabs in a row, then keeps it as <state>.png; a further argument is
# a command run before each grab.
last=
previous=
panel_settled() {
  "$@"
  grab_panel "$work/now.png" || return 1
  local now
  now=$(pixels "$work/now.png")
  [ "$now" != "$last" ] && [ "$now" = "$previous" ] && return 0
  previous=$now
  return 1
}
take_state() {
  local state=$1; shift
  previous=
  wait_for panel_settled "$@" || fail "the status icon did not change for \"$state\""
  last=$previous
  cp "$work/now.png" "$out/$state.png"
}
# A log line written after the mark.
logged_since() { tail -n "+$(($1 + 1))" "$log" | grep -q "$2"; }
mark() { wc -l <"$log"; }

"$program" >"$log" 2>&1 &
pid=$!

visible_window() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
wait_for visible_window Calibration || fail "the preferences window did not open"
# The icon has come once the panel shows more than its tint.
docked() { grab_panel "$work/now.png" && [ "$(convert "$work/now.png" -format %k info:)" -gt 1 ]; }
wait_for docked || fail "the status icon did not come into the tray"
take_state standing-by

at=$(mark)
window=$(xdotool search --onlyvisible --name '^Calibration$' | head -1)
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
wait_for logged_since "$at" "Posture.State.correct" || fail "no good posture was seen in the replayed face"
take_state good

at=$(mark)
show_face down
wait_for logged_since "$at" "Posture.State.poor" || fail "no poor posture was seen in the lowered face"
take_state poor

at=$(mark)
show_face blank
wait_for logged_since "$at" "Posture.State.unknown" || fail "a picture without a face was not judged as no face"
take_state no-face

# The icon is the panel's only entry: its middle. The menu opens at the
# pointer; its first enabled entry is Pause.
at=$(mark)
program_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
before=$(program_windows)
eval "$(xdotool getwindowgeometry --shell "$(tray_window)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
menu_open() { [ "$(program_windows)" -gt "$before" ]; }
wait_for menu_open || fail "the tray menu did not open"
xdotool key Down Return mousemove 10 500
wait_for logged_since "$at" "Session stop" || fail "choosing Pause did not stop the camera"
take_state paused

# When it was the last camera an alert says so, and the icon changes once
# the alert is dismissed.
dismiss_alert() {
  local window
  window=$(xdotool search --onlyvisible --name '^Spinewise$' 2>/dev/null | head -1)
  [ -z "$window" ] || xdotool windowactivate --sync "$window" key --clearmodifiers Return
}
mv "$work/camera" "$work/unplugged"
take_state no-camera dismiss_alert

kill -TERM "$pid"
wait "$pid" || fail "the program ended with status $? on SIGTERM"
pid=
echo "shoot-tray-states: $tint written to $out"
