#!/usr/bin/env bash
# The tray program in a headless weston session (run through
# run-with-weston.sh), live mode on a replayed face, a blue overlay at alpha
# 0.5. weston has no layer shell and no tray:
#   1. the program draws through XWayland (xcb), says there is no layer shell
#      and no tray, and opens its preferences window;
#   2. poor posture raises the overlay as an ARGB (depth 32) override-redirect
#      X window of the program covering the output;
#   3. on weston's screen every pixel looked at is the blend of the colour at
#      the alpha over what was there;
#   4. a click (XTEST on XWayland, so X's own picking: weston's headless
#      seat has no pointer to click with) through the overlay reaches the X11
#      window below;
#   5. correct posture takes it away: the screen is as before.
#
#   weston-session.sh <spinewise executable> <face picture>
set -euo pipefail

program=$1
picture=$2

test_name=weston-session
. "$(dirname "$0")/program-session.sh"
. "$(dirname "$0")/replayed-face.sh"
settings=$XDG_DATA_HOME/com.brightfold.spinewise/preferences.plist
helpers=()
trap 'for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null; done; cleanup' EXIT

# Reads weston's screen (its screenshooter, allowed by --debug) into $work/screen.rgb.
read_screen() {
  mkdir -p "$work/shots"
  rm -f "$work/shots"/*
  (cd "$work/shots" && weston-screenshooter >/dev/null 2>&1)
  convert "$work"/shots/*.png -depth 8 rgb:"$work/screen.rgb"
}
# "r,g,b" at each of the points (x,y) of the screen last read, one a line.
pixels() {
  python3 - "$work/screen.rgb" "$@" <<'PY'
import sys
screen, width = open(sys.argv[1], "rb").read(), 1280
for point in sys.argv[2:]:
    x, y = (int(c) for c in point.split(","))
    print(",".join(str(c) for c in screen[3 * (y * width + x):3 * (y * width + x) + 3]))
PY
}
# Whether "r,g,b" is the overlay's colour (0..1 each) at `alpha` over "r,g,b"
# below, within 3 levels, and clearly apart from both.
is_blend() {
  python3 - "$@" <<'PY'
import sys
seen, colour, alpha, below = (sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4])
seen, below = [int(c) for c in seen.split(",")], [int(c) for c in below.split(",")]
colour = [255 * float(c) for c in colour.split(",")]
blend = [alpha * c + (1 - alpha) * b for c, b in zip(colour, below)]
near = lambda a, b, tolerance: all(abs(x - y) <= tolerance for x, y in zip(a, b))
sys.exit(0 if near(seen, blend, 3) and not near(seen, colour, 20) and not near(seen, below, 20) else 1)
PY
}
# The program's mapped top-level X windows as "id depth override-redirect geometry", one a line.
program_windows() {
  local id
  for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" || continue
    xwininfo -id "$id" | python3 -c '
import sys
lines = [line.strip() for line in sys.stdin]
info = dict(line.split(": ", 1) for line in lines if ": " in line)
geometry = [line.split()[1] for line in lines if line.startswith("-geometry")]
if info["Map State"] == "IsViewable":
    print(sys.argv[1], info["Depth"], info["Override Redirect State"], geometry[0])' "$id"
  done
}
# Sends the window manager's WM_DELETE_WINDOW to the X window $1.
ask_to_close() {
  python3 - "$1" <<'PY'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype, x11.XOpenDisplay.argtypes = ctypes.c_void_p, [ctypes.c_char_p]
x11.XInternAtom.restype, x11.XInternAtom.argtypes = ctypes.c_ulong, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
display, window = x11.XOpenDisplay(None), int(sys.argv[1])
message = ClientMessage(type=33, window=window, message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0), format=32)
message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, window, 0, 0, ctypes.byref(message))
x11.XCloseDisplay(display)
PY
}
# weston's scene graph: its views by layer, with their windows and opaque regions.
scene_graph() { weston-debug scene-graph 2>/dev/null; }
covering_overlays() { program_windows | grep -E '^0x[0-9a-f]+ 32 yes 1280x720\+0\+0$'; }

# 1. An X11 window for the clicks, the first start (it writes the settings at its end).
xev -geometry 1200x640 -event button >"$work/xev.out" 2>&1 &
helpers+=($!)
x11_window_mapped() { xdotool search --onlyvisible --name '^Event Tester$' >/dev/null 2>&1; }
wait_for 30 x11_window_mapped || fail "the X11 window did not show: $(cat "$work/xev.out")"
replay_face "$picture"
start_program
no_tray_said() { grep -q "No system tray is available" "$log"; }
wait_for 30 no_tray_said || fail "the program did not notice that weston has no tray"
grep -q "using Qt's xcb platform through XWayland" "$log" || fail "the program did not choose xcb"
grep -q "The Wayland compositor offers no layer shell: the overlay is a window" "$log" ||
  fail "the program did not notice that weston has no layer shell"
wait_for 30 visible_window Calibration || fail "the preferences window did not open without a tray"
stop_program
[ -f "$settings" ] || fail "SIGTERM did not save $settings"

# Live mode, short posture times, a blue overlay at alpha 0.5.
alert_quickly "$settings" 0,0,1 0.5
start_program
# Closed as weston's frame button does (WM_DELETE_WINDOW): while it is open
# its preview has the camera. XTEST cannot press the button here (see 4.).
wait_for 30 visible_window Calibration || fail "the preferences window did not open"
ask_to_close "$(xdotool search --onlyvisible --name '^Calibration$' | head -1)"
wait_for 10 no_window Calibration || fail "WM_DELETE_WINDOW did not close the preferences window"
monitoring() { grep -q "correct" "$log"; }
wait_for 60 monitoring || fail "no posture was seen in the replayed picture"
# weston drops the window from its scene a moment after XWayland unmaps it.
preferences_off_screen() { ! scene_graph | grep -q "top-level window 'Calibration'"; }
wait_for 10 preferences_off_screen || fail "the preferences window stayed on weston's screen"
points=(5,5 640,360 1274,714 320,600 960,120)
read_screen
mapfile -t before < <(pixels "${points[@]}")

# 2. The overlay window on XWayland.
show_face down
wait_for 30 covering_overlays ||
  fail "poor posture raised no ARGB override-redirect window over the output: $(program_windows)"
echo "overlay windows: $(covering_overlays | tr '\n' ' ')"

# 3. Translucent on weston's screen.
overlay_up() {
  read_screen
  local seen index
  mapfile -t seen < <(pixels "${points[@]}")
  for index in "${!points[@]}"; do is_blend "${seen[index]}" 0,0,1 0.5 "${before[index]}" || return 1; done
}
show_pixels() {
  read_screen
  local seen index
  mapfile -t seen < <(pixels "${points[@]}")
  for index in "${!points[@]}"; do echo "$1 at ${points[index]}: ${before[index]} -> ${seen[index]}"; done
}
wait_for 30 overlay_up || { show_pixels overlay >&2; fail "the overlay is not translucent on weston's screen"; }
show_pixels overlay
# weston's own view of it: where it is and whether it counts as opaque.
scene_graph | awk '/View [0-9]+/ {view = $0} /position: \(0, 0\) -> \(1280, 720\)/ && view != "" && view !~ /background/ {
  print "weston:" view; getline; print "weston:" $0}'

# 4. A click through the overlay reaches the X11 window below it. The X
# pointer stays where XWayland put it: XTEST motion crashes XWayland 22.1 on a
# seat without a pointer, as weston's headless seat is; a click alone is safe.
read -r pointer_x pointer_y < <(xdotool getmouselocation | sed 's/x:\([0-9]*\) y:\([0-9]*\).*/\1 \2/')
x11_window=$(xdotool search --onlyvisible --name '^Event Tester$' | head -1)
under_pointer() {
  xwininfo -id "$x11_window" | awk -v x="$pointer_x" -v y="$pointer_y" '
    /Absolute upper-left X/ {left = $4} /Absolute upper-left Y/ {top = $4} /Width/ {w = $2} /Height/ {h = $2}
    END {exit !(x >= left && x < left + w && y >= top && y < top + h)}'
}
under_pointer || fail "the X11 window is not under the X pointer at $pointer_x,$pointer_y"
xdotool click 1
x11_clicked() { grep -q 'ButtonPress' "$work/xev.out"; }
wait_for 10 x11_clicked || fail "a click through the overlay did not reach the X11 window"
overlay_up || { show_pixels after >&2; fail "the overlay went away with the click"; }

# 5. Gone with a correct posture.
show_face up
screen_as_before() {
  read_screen
  [ "$(pixels "${points[@]}")" = "$(printf '%s\n' "${before[@]}")" ]
}
wait_for 30 screen_as_before || { show_pixels after >&2; fail "correct posture did not take the overlay away"; }
echo "weston-session: passed"
