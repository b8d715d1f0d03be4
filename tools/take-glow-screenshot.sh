#!/usr/bin/env bash
# A screenshot of the edge glow alert for the README, taken on a private X
# server with a window manager, a tray host and a compositing manager: the real
# program watches a replayed face held below the calibrated eye level, over a
# window showing a text (the README's first paragraph) that stands in for the
# user's work.
#
#   tests/support/run-with-xvfb.sh --wm --tray tools/take-glow-screenshot.sh <spinewise> <face picture> <README> <output folder>
set -euo pipefail

program=$1
picture=$2
readme=$3
out=$4
mkdir -p "$out"

work=$(mktemp -d "${TMPDIR:-/tmp}/spinewise-glow.XXXXXX")
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
. "$(dirname "$0")/private-home.sh"
use_private_home

replay_still "$picture"

# Watching all the time, the eye level above the replayed eyes: poor after a second.
python3 - "$XDG_DATA_HOME/com.brightfold.spinewise/preferences.plist" <<'PY'
import json, sys
json.dump({"scheduleInterval": 0, "correctPostureTime": 1, "poorPostureTime": 1, "unknownPostureTime": 30,
           "eyeLevelInPercent": 0.95, "notificationColor": {"red": 1, "green": 0.35, "blue": 0.2, "alpha": 1},
           "notificationTransparency": 0.2, "playNotificationSound": False, "notificationSoundFilename": "Basso.wav",
           "showStatusBarItem": True, "showPreferencesWindowOnStartUp": False, "launchAtLogin": False,
           "history": []}, open(sys.argv[1], "w"))
PY
echo '{"alertStyle": "edgeGlow"}' >"$XDG_CONFIG_HOME/com.brightfold.spinewise/user-defaults.json"

convert -size 900x620 -background white -fill '#202020' -font DejaVu-Sans -pointsize 17 \
  caption:"$(sed -n '3,/^$/p' "$readme")" -bordercolor white -border 24 "$work/text.png"
xcompmgr &
pids+=($!)
display -geometry +180+150 -title notes.txt "$work/text.png" &
pids+=($!)

# The top-left pixel turns from the desktop's colour to the glow's.
pixel() { import -window root -crop 1x1+1+1 +repage -format '%[hex:p{0,0}]' info:; }
sleep 2
desktop=$(pixel)

"$program" >"$work/log" 2>&1 &
pids+=($!)

for _ in $(seq 150); do
  [ "$(pixel)" = "$desktop" ] || break
  sleep 0.2
done
if [ "$(pixel)" = "$desktop" ]; then
  echo "take-glow-screenshot: no glow came; the program's log:" >&2
  cat "$work/log" >&2
  exit 1
fi
sleep 1
import -window root "$out/alert-edge-glow.png"
echo "take-glow-screenshot: written to $out/alert-edge-glow.png"
