#!/usr/bin/env bash
# A running program and later starts, on a private session bus and a real X
# server (run through run-with-xvfb.sh --wm --tray):
#   0. with no program running, --check-posture ends with 1, says so on stderr
#      and leaves no file behind;
#   1. the first start opens the preferences window; the window is closed;
#   2. a start by the launcher at login ("helper") ends with 0 and asks nothing;
#      --check-posture, without a display, ends with 0 once the running program
#      has the request;
#   3. a start from the menu or a terminal ends with 0 and the running
#      program shows its preferences window again; once closed, the desktop
#      file's "Preferences" action shows it too;
#   4. SIGTERM while that window is open ends the program without starting
#      the camera again (no "Session start" after the request).
#
#   second-start.sh <spinewise executable> <face picture> <desktop file>
set -euo pipefail

if [ -z "${SPINEWISE_PRIVATE_BUS:-}" ]; then
  SPINEWISE_PRIVATE_BUS=1 exec "$(dirname "$0")/../support/run-with-private-bus.sh" "$0" "$@"
fi

program=$1
picture=$2
desktop_file=$3

test_name=second-start
. "$(dirname "$0")/program-session.sh"

# A replayed camera showing a face, so that the preview runs it.
mkdir -p "$work/camera"
convert "$picture" -resize 480x480 "$work/camera/frame.png"
export SPINEWISE_REPLAY_DEVICES=$work/camera

asked_count() { grep -c "Another start asked for the preferences window" "$log" || true; }
checks_asked() { grep -c "Another program asked for a posture check" "$log" || true; }
on_bus() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
             string:com.brightfold.spinewise >/dev/null 2>&1; }

# 0.
status=0
env -u DISPLAY "$program" --check-posture >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "--check-posture with no program running ended with $status"
grep -q "^spinewise: Spinewise is not running$" "$work/err" || fail "--check-posture said: $(cat "$work/err")"
[ ! -s "$work/out" ] || fail "--check-posture printed: $(cat "$work/out")"
left=$(find "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" -mindepth 1)
[ -z "$left" ] || fail "--check-posture created: $left"

# 1.
"$program" >>"$log" 2>&1 &
pid=$!
wait_for 30 visible_window Calibration || fail "the first start did not open the preferences window"
wait_for 10 on_bus || fail "the running program is not on the session bus"
close_window Calibration || fail "the preferences window did not close"

# 2.
"$program" helper >>"$log" 2>&1 || fail "a start at login ended with $?"
[ "$(asked_count)" = 0 ] || fail "a start at login asked for the preferences window"
# The call returns once the running program has handled it.
env -u DISPLAY "$program" --check-posture >>"$log" 2>&1 || fail "--check-posture ended with $?"
[ "$(checks_asked)" = 1 ] || fail "--check-posture did not reach the running program"

# 3. The call returns once the running program has handled it.
"$program" >>"$log" 2>&1 || fail "a second start ended with $?"
[ "$(asked_count)" = 1 ] || fail "a second start did not reach the running program"
wait_for 10 visible_window Calibration || fail "a second start did not show the preferences window"
kill -0 "$pid" || fail "the running program ended"
close_window Calibration || fail "the preferences window did not close"
action=$(sed -n '/^\[Desktop Action Preferences\]$/,/^\[/s/^Exec=spinewise//p' "$desktop_file")
[ -n "$action" ] || fail "the desktop file has no Preferences action running spinewise"
# shellcheck disable=SC2086 # the Exec line's arguments
"$program" $action >>"$log" 2>&1 || fail "the desktop file's Preferences action ended with $?"
[ "$(asked_count)" = 2 ] || fail "the Preferences action did not reach the running program"
wait_for 10 visible_window Calibration || fail "the Preferences action did not show the preferences window"

# 4.
grep -q "Session start" "$log" || fail "the preview never started the camera"
echo "--- SIGTERM" >>"$log"
kill -TERM "$pid"
wait "$pid" || fail "the program ended with status $? on SIGTERM"
pid=
if sed -n '/^--- SIGTERM$/,$p' "$log" | grep -q "Session start"; then
  fail "the camera started again while the program ended"
fi
echo "second-start: passed"
