# Sourced after program-session.sh: a replayed camera that sees one face in
# the upper or the lower half of a square frame, switched while the program
# runs, and the settings that make a few seconds of it a confirmed posture.
#
#   replay_face <face picture>        the camera under $work/camera, face up
#   show_face up|down
#   alert_quickly <settings file> <r,g,b> (0..1 each) [<transparency>]
#       live mode, one-second posture times, no sound, that overlay colour
#       and transparency (default 0), an empty history

replay_face() {
  mkdir -p "$work/camera"
  convert "$1" -crop 240x240+104+10 +repage "$work/face.png"
  convert -size 480x480 xc:'#808080' "$work/face.png" -geometry +120+0 -composite "$work/up.png"
  convert -size 480x480 xc:'#808080' "$work/face.png" -geometry +120+240 -composite "$work/down.png"
  show_face up
  export SPINEWISE_REPLAY_DEVICES=$work/camera
}
show_face() { cp "$work/$1.png" "$work/next.png" && mv "$work/next.png" "$work/camera/frame.png"; }

alert_quickly() {
  python3 - "$@" <<'PY'
import json, os, sys
path, colour = sys.argv[1], [float(c) for c in sys.argv[2].split(",")]
transparency = float(sys.argv[3]) if len(sys.argv) > 3 else 0
settings = json.load(open(path)) if os.path.exists(path) else {}
settings.update(scheduleInterval=0, correctPostureTime=1, poorPostureTime=1, unknownPostureTime=1,
                eyeLevelInPercent=0.5, notificationTransparency=transparency, playNotificationSound=False,
                notificationColor=dict(zip(("red", "green", "blue"), colour), alpha=1), history=[])
os.makedirs(os.path.dirname(path), exist_ok=True)
json.dump(settings, open(path, "w"))
PY
}
