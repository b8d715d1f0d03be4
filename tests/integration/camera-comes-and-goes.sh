#!/usr/bin/env bash
# The whole tray program on a real X server (run through run-with-xvfb.sh --wm
# --tray) in live mode, with a replayed camera that goes away, comes back and
# is held by another process:
#   1. a face below the eye level raises the overlay;
#   2. the camera's folder moved away: the overlay goes and the check ends;
#   3. moved back: the camera is taken back and, with nothing done, the
#      overlay comes back;
#   4. started while another process holds the folder with flock -x: the
#      camera is in use, no overlay;
#   5. released: monitoring resumes at the next retry and the overlay comes back;
#   6. the history holds one poor posture per watch and nothing for the losses.
#
#   camera-comes-and-goes.sh <spinewise executable> <face picture>
set -euo pipefail

program=$1
picture=$2

test_name=camera-comes-and-goes
. "$(dirname "$0")/program-session.sh"
settings=$XDG_DATA_HOME/com.brightfold.spinewise/preferences.plist

. "$(dirname "$0")/replayed-face.sh"
replay_face "$picture"

# The colour of the screen's pixel at (5, 5) as "r,g,b" (0-255).
corner() {
  import -window root -crop "1x1+5+5" +repage -depth 8 png:- |
    convert png:- -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}
overlay_up() { [ "$(corner)" = "0,0,255" ]; }
overlay_gone() { ! overlay_up; }
logged() { [ "$(grep -c "$1" "$log" || true)" -ge "$2" ]; }

# The first start opens the preferences window, which pauses monitoring: it is closed.
start_program
wait_for 30 visible_window Calibration || fail "the first start did not open the preferences window"
close_window Calibration || fail "the preferences window did not close"
stop_program

# 1.
alert_quickly "$settings" 0,0,1
show_face down
start_program
wait_for 30 overlay_up || fail "poor posture did not raise the overlay ($(corner))"

# 2.
mv "$work/camera" "$work/camera-away"
wait_for 30 overlay_gone || fail "the overlay stayed up once the camera went away"
wait_for 10 logged "Check ended without a posture" 1 || fail "no line says the check ended"

# 3.
mv "$work/camera-away" "$work/camera"
wait_for 10 logged "is back" 1 || fail "the camera was not taken back"
wait_for 60 overlay_up || fail "monitoring did not resume once the camera came back"
stop_program

# 4.
flock --no-fork -x "$work/camera" sleep 300 &  # the lock goes with this one process
holder=$!
held() { ! flock -n -s "$work/camera" true; }
wait_for 10 held || fail "flock did not take the camera"
start_program
wait_for 30 logged "Check ended without a posture: Camera in use by another program" 1 ||
  fail "the held camera was not found in use"
overlay_gone || fail "the overlay is up while the camera is held"

# 5.
kill "$holder" && wait "$holder" 2>/dev/null || true
wait_for 60 overlay_up || fail "monitoring did not resume once the camera was released"
stop_program

# 6.
python3 - "$settings" <<'PY' || fail "the saved history is wrong"
import json, sys
states = [entry["state"] for entry in json.load(open(sys.argv[1]))["history"]]
print("history:", states)
assert states == ["poor"] * 3, states
PY
echo "camera-comes-and-goes: passed"
