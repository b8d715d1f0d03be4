#!/usr/bin/env bash
# The whole tray program on a real X server (run through run-with-xvfb.sh --wm --tray):
#   1. the first start opens the preferences window;
#   2. closing it leaves the program running; SIGTERM saves the settings;
#   3. started again in live mode with short posture times, a replayed face
#      that moves below the eye level raises the coloured overlay: a band
#      along the edges without a compositing manager, translucent all over
#      once one (xcompmgr) starts after the program, the band again once it stops;
#   4. and moving back up takes it away;
#   5. SIGTERM writes the history: poor, then correct.
# With SCREENSHOT_DIR set, screenshots of the windows and the tray menu go there.
#
#   end-to-end.sh <spinewise executable> <face picture>
set -euo pipefail

program=$1
picture=$2
shots=${SCREENSHOT_DIR:-}

test_name=end-to-end
. "$(dirname "$0")/program-session.sh"
settings=$XDG_DATA_HOME/com.brightfold.spinewise/preferences.plist

. "$(dirname "$0")/replayed-face.sh"
replay_face "$picture"

screenshot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }
# The colour of the screen's pixel at (x, y) as "r,g,b" (0-255).
# Read as the screen shows it (convert's x: reads each window apart, a shaped one whole).
pixel() {
  import -window root -crop "1x1+$1+$2" +repage -depth 8 png:- |
    convert png:- -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

# 1-2. First start.
start_program
wait_for 30 visible_window Calibration || fail "the first start did not open the preferences window"
screenshot preferences-calibration
close_window Calibration || fail "the preferences window did not close"
kill -0 "$pid" || fail "the program ended when its window closed"
stop_program
[ -f "$settings" ] || fail "SIGTERM did not save $settings"

# 3-5. Live mode, short posture times, a blue overlay without transparency.
alert_quickly "$settings" 0,0,1
start_program
sleep_until_monitoring() { grep -q "correct" "$log"; }
wait_for 30 sleep_until_monitoring || fail "no posture was seen in the replayed picture"
[ "$(pixel 5 5)" != "0,0,255" ] || fail "the overlay is up while the posture is correct"

xsetroot -solid white
background=$(pixel 640 512)
show_face down
overlay_up() { [ "$(pixel 5 5)" = "0,0,255" ]; }
wait_for 30 overlay_up || fail "poor posture did not raise the overlay (pixel $(pixel 5 5))"
screenshot overlay
[ "$(pixel 640 512)" = "$background" ] || fail "without compositing the overlay hides the screen ($(pixel 640 512) over $background)"

# Blue at 0.7 over the grey or white the compositing manager paints the
# desktop with: some of each, neither alone.
translucent() {
  local r g b
  IFS=, read -r r g b <<<"$(pixel "$1" "$2")"
  [ "$r" -gt 0 ] && [ "$r" = "$g" ] && [ "$b" -gt "$r" ] && [ "$r" -lt 255 ]
}
xcompmgr >>"$work/xcompmgr.log" 2>&1 &
compositor=$!
translucent_all_over() { translucent 5 5 && translucent 640 512; }
wait_for 30 translucent_all_over ||
  fail "with a compositing manager started later the overlay is not translucent ($(pixel 5 5), $(pixel 640 512))"
screenshot overlay-composited
kill "$compositor" && wait "$compositor" || true
band_again() { overlay_up && [ "$(pixel 640 512)" = "$background" ]; }
wait_for 30 band_again || fail "once compositing stopped the overlay is not a band ($(pixel 5 5), $(pixel 640 512))"

show_face up
overlay_gone() { ! overlay_up; }
wait_for 30 overlay_gone || fail "correct posture did not take the overlay away"
stop_program

python3 - "$settings" <<'PY' || fail "the saved history is wrong"
import json, sys
states = [entry["state"] for entry in json.load(open(sys.argv[1]))["history"]]
print("history:", states)
assert "poor" in states, states
assert states[states.index("poor"):][:2] == ["poor", "correct"], states
PY
echo "end-to-end: passed"
