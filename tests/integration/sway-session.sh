#!/usr/bin/env bash
# The tray program in a headless sway session (run through run-with-sway.sh),
# live mode on a replayed face, a blue overlay at alpha 0.5:
#   1. a Wayland window and an X11 window (xev) share the first output; the
#      second output shows the background;
#   2. the program's status item registers with swaybar's StatusNotifierWatcher
#      and exports its menu over DBusMenu;
#   3. poor posture raises the overlay as layer surfaces: on both outputs,
#      over the background and over each window, the pixel is the blend of the
#      colour at the alpha over what was there;
#   4. the keyboard focus stays where it was, and clicks through the overlay
#      reach the Wayland window and the X11 window; an output that appears
#      while it is up is covered too;
#   5. correct posture takes it away: the screen is as before.
#
#   sway-session.sh <spinewise executable> <wayland-test-client executable> <face picture>
set -euo pipefail

program=$1
client=$2
picture=$3

test_name=sway-session
. "$(dirname "$0")/program-session.sh"
. "$(dirname "$0")/replayed-face.sh"
settings=$XDG_DATA_HOME/com.brightfold.spinewise/preferences.plist
helpers=()
trap 'for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null; done; cleanup' EXIT

# The screen's pixel at layout point (x, y) as "r,g,b".
pixel() { grim -g "$1,$2 1x1" -t ppm - | tail -c 3 | od -An -tu1 | awk '{print $1 "," $2 "," $3}'; }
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
# "x y width height" of the window titled $1 in sway's tree.
window_rect() {
  swaymsg -t get_tree -r | python3 -c '
import json, sys
def find(node):
    if node.get("name") == sys.argv[1] and node.get("pid"): return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find(child)
        if found: return found
window = find(json.load(sys.stdin))
r = window["rect"]
print(r["x"], r["y"], r["width"], r["height"])' "$1"
}
focused_window() {
  swaymsg -t get_tree -r | python3 -c '
import json, sys
def find(node):
    if node.get("focused"): return node.get("name")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find(child)
        if found: return found
print(find(json.load(sys.stdin)))'
}
centre_of() {
  local x y width height
  read -r x y width height < <(window_rect "$1")
  echo "$((x + width / 2)) $((y + height / 2))"
}
# 1. A pointer for the seat (the session has no input device), then the windows below.
# The whole layout: HEADLESS-1 1280x720 at 0,0 and HEADLESS-2 800x600 at 1280,0.
coproc pointer { "$client" pointer 2080 720; }
helpers+=($!)
read -r -t 30 -u "${pointer[0]}" answer && [ "$answer" = ready ] || fail "no virtual pointer"
click_at() {
  echo "click $1 $2" >&"${pointer[1]}"
  read -r -t 30 -u "${pointer[0]}" answer && [ "$answer" = clicked ]
}
"$client" window "Wayland window" >"$work/wayland-window.out" 2>&1 &
helpers+=($!)
wayland_window_ready() { grep -q '^ready$' "$work/wayland-window.out"; }
wait_for 30 wayland_window_ready || fail "the Wayland window did not show: $(cat "$work/wayland-window.out")"
xev -event button >"$work/xev.out" 2>&1 &
helpers+=($!)
x11_window_tiled() { window_rect "Event Tester" >/dev/null 2>&1; }
wait_for 30 x11_window_tiled || fail "the X11 window did not show: $(cat "$work/xev.out")"
read -r wayland_x wayland_y < <(centre_of "Wayland window")
read -r x11_x x11_y < <(centre_of "Event Tester")
background_x=1680 background_y=300
points=("$wayland_x $wayland_y" "$x11_x $x11_y" "$background_x $background_y")
# The pixels settle once both windows have drawn.
settled() {
  [ "$(pixel "$wayland_x" "$wayland_y")" = "128,128,128" ] && [ "$(pixel "$background_x" "$background_y")" = "51,102,153" ]
}
wait_for 30 settled || fail "the session did not draw its windows and background"
declare -A before
for point in "${points[@]}"; do before[$point]=$(pixel $point); done
focus_before=$(focused_window)

# 2. The first start (it writes the settings at its end), and its status item.
replay_face "$picture"
registered_item_pid() {
  local item
  for item in $(busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
      org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | tr -d '"' | cut -d' ' -f3-); do
    busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
      GetConnectionUnixProcessID s "${item%%/*}" | cut -d' ' -f2
  done
}
item_registered() { registered_item_pid | grep -qx "$pid"; }
# The menu a host draws, read over DBusMenu at the item's Menu path (its top entries).
menu_exported() {
  local item service path
  for item in $(busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
      org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems | tr -d '"' | cut -d' ' -f3-); do
    service=${item%%/*}
    path=$(busctl --user get-property "$service" /StatusNotifierItem org.kde.StatusNotifierItem Menu | cut -d' ' -f2 | tr -d '"')
    busctl --user call "$service" "$path" com.canonical.dbusmenu GetLayout iias 0 1 0 | grep -q '"Quit"' && return 0
  done
  return 1
}
start_program
wait_for 30 item_registered || fail "the status item is not registered with swaybar's watcher"
wait_for 10 menu_exported || fail "the status item's menu is not exported over DBusMenu"
grep -q "The overlay is a layer surface of the Wayland compositor" "$log" || fail "the layer shell was not used"
stop_program
[ -f "$settings" ] || fail "SIGTERM did not save $settings"
# The preferences window of the first start has gone.
wait_for 30 settled || fail "the program's windows stayed"

# Live mode, short posture times, a blue overlay at alpha 0.5.
alert_quickly "$settings" 0,0,1 0.5
start_program
monitoring() { grep -q "correct" "$log"; }
wait_for 60 monitoring || fail "no posture was seen in the replayed picture"

# 3. The overlay, translucent on both outputs.
show_face down
overlay_up() {
  local point
  for point in "${points[@]}"; do is_blend "$(pixel $point)" 0,0,1 0.5 "${before[$point]}" || return 1; done
}
show_pixels() {
  local point
  for point in "${points[@]}"; do echo "$1 at $point: ${before[$point]} -> $(pixel $point)"; done
}
wait_for 30 overlay_up || { show_pixels before >&2; fail "poor posture did not raise a translucent overlay over every output"; }
show_pixels overlay

# 4. No focus taken, clicks pass.
[ "$(focused_window)" = "$focus_before" ] || fail "the overlay took the focus from $focus_before"
# Clicks below the pixels looked at: the pointer is drawn over everything.
click_at "$wayland_x" $((wayland_y + 100)) || fail "the virtual pointer did not click"
wayland_clicked() { grep -q '^press ' "$work/wayland-window.out"; }
wait_for 10 wayland_clicked || fail "a click through the overlay did not reach the Wayland window: $(cat "$work/wayland-window.out")"
click_at "$x11_x" $((x11_y + 100)) || fail "the virtual pointer did not click"
x11_clicked() { grep -q 'ButtonPress' "$work/xev.out"; }
wait_for 10 x11_clicked || fail "a click through the overlay did not reach the X11 window"
overlay_up || { show_pixels after >&2; fail "the overlay went away with the clicks"; }

# An output that appears meanwhile is covered too.
swaymsg create_output >/dev/null
new_output_centre() {
  swaymsg -t get_outputs -r | python3 -c '
import json, sys
for output in json.load(sys.stdin):
    r = output["rect"]
    if output["name"] == "HEADLESS-3": print(r["x"] + r["width"] // 2, r["y"] + r["height"] // 2)'
}
wait_for 30 new_output_centre | grep -q . || fail "sway made no third output"
new_point=$(new_output_centre)
points+=("$new_point")
before[$new_point]=51,102,153
wait_for 30 overlay_up || { show_pixels after >&2; fail "the overlay did not cover an output that appeared"; }

# 5. Gone with a correct posture.
show_face up
screen_as_before() {
  local point
  for point in "${points[@]}"; do [ "$(pixel $point)" = "${before[$point]}" ] || return 1; done
}
wait_for 30 screen_as_before || fail "correct posture did not take the overlay away"
echo "sway-session: passed"
