#!/usr/bin/env bash
# Screenshots of the real program for the README, taken on a private X server
# with a window manager and a tray host, a replayed face as the camera:
#
#   tests/support/run-with-xvfb.sh --wm --tray tools/take-screenshots.sh <spinewise> <face picture> <output folder>
#
# Then the status icon in each state in trayer tinted white and #2e3436, each
# on an X server of its own (tools/shoot-tray-states.sh): tray-icons-light.png
# and tray-icons-dark.png, good posture, poor posture, no face, standing by,
# paused, no camera from left to right, three times their size.
set -euo pipefail

program=$1
picture=$2
out=$3
mkdir -p "$out"

work=$(mktemp -d "${TMPDIR:-/tmp}/spinewise-shots.XXXXXX")
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/private-home.sh"
use_private_home

replay_still "$picture"

# Settings with a month of history, shown on start-up: a session of checks
# every 130 s on most days, each day with its own good share.
python3 - "$XDG_DATA_HOME/com.brightfold.spinewise/preferences.plist" <<'PY'
import json, random, sys, time
random.seed(7)
now = time.time() - 978307200  # seconds since 2001-01-01
history = []
for day in range(29, -1, -1):
    if day % 7 == 3:
        continue  # a day off
    share = 0.5 + 0.45 * random.random()
    begin = now - 7200 if day == 0 else now - day * 86400 - 3 * 3600
    for check in range(55 if day == 0 else random.randint(60, 110)):
        history.append({"state": "correct" if random.random() < share else "poor", "start": begin + 130 * check})
json.dump({"scheduleInterval": 2, "correctPostureTime": 10, "poorPostureTime": 15, "unknownPostureTime": 30,
           "eyeLevelInPercent": 0.62, "notificationColor": {"red": 1, "green": 0.35, "blue": 0.2, "alpha": 1},
           "notificationTransparency": 0.5, "playNotificationSound": True, "notificationSoundFilename": "Basso.wav",
           "keyCombo": {"keyCode": 35, "modifiers": 0x100 | 0x800, "doubledModifiers": False},
           "showStatusBarItem": True, "showPreferencesWindowOnStartUp": True, "launchAtLogin": False,
           "history": history}, open(sys.argv[1], "w"))
PY

wait_for_window() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 && return 0
    sleep 0.2
  done
  echo "take-screenshots: no window \"$1\"" >&2
  return 1
}
shoot_window() { sleep 1.5; import -frame -window "$1" "$out/$2.png"; }
# Clicks the tab `offset` pixels right of the centre of the window's tab row.
click_tab() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove --window "$1" $((WIDTH / 2 + $2)) 13 click 1
}

"$program" >"$work/log" 2>&1 &
pid=$!

window=$(wait_for_window Calibration)
shoot_window "$window" preferences-calibration
click_tab "$window" 0
window=$(wait_for_window Notifications)
shoot_window "$window" preferences-notifications
click_tab "$window" 94
window=$(wait_for_window Monitoring)
shoot_window "$window" preferences-monitoring
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
sleep 1

# The tray menu: the icon is the tray host's first entry, at its left end.
tray=$(xdotool search --onlyvisible --name '^panel$' | head -1)
eval "$(xdotool getwindowgeometry --shell "$tray")"
xdotool mousemove $((X + 11)) $((Y + HEIGHT / 2)) click 1
sleep 1.5
import -window root -crop 440x480+$((X + WIDTH - 440))+0 +repage "$out/tray-menu.png"

# "Good Posture" is the menu's first enabled item: it opens the history.
xdotool key Down Return
window=$(wait_for_window History)
shoot_window "$window" history
kill "$pid"
wait "$pid" || true
pid=

tools=$(dirname "$0")
for panel in light:0xffffff dark:0x2e3436; do
  name=${panel%%:*}
  shots=$work/tray-$name
  "$tools/../tests/support/run-with-xvfb.sh" --wm \
    "$tools/shoot-tray-states.sh" "$program" "$picture" "${panel#*:}" "$shots"
  # Each grab is the panel around the icon: widened with the panel's own colour.
  convert "$shots"/{good,poor,no-face,standing-by,paused,no-camera}.png \
    -background "$(convert "$shots/good.png" -format '%[pixel:p{0,0}]' info:)" -gravity center -extent 34x30 \
    +append +repage -sample 300% -define png:exclude-chunk=date,time "$out/tray-icons-$name.png"
done
echo "take-screenshots: written to $out"
