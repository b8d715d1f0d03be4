#!/usr/bin/env bash
# A later start on a desktop without a system tray (run through
# run-with-xvfb.sh --wm, no tray host): with settings that do not ask for the
# preferences window at start, the window opens all the same, since it is the
# only way in.
#
#   no-tray.sh <spinewise executable> <settings file to start from>
set -euo pipefail

if [ -z "${SPINEWISE_PRIVATE_BUS:-}" ]; then
  SPINEWISE_PRIVATE_BUS=1 exec "$(dirname "$0")/../support/run-with-private-bus.sh" "$0" "$@"
fi

program=$1
fixture=$2

test_name=no-tray
. "$(dirname "$0")/program-session.sh"

# A later start: settings saved by an earlier run, manual mode (no camera).
settings=$XDG_DATA_HOME/com.brightfold.spinewise/preferences.plist
mkdir -p "$(dirname "$settings")"
python3 - "$fixture" "$settings" <<'PY'
import json, sys
settings = json.load(open(sys.argv[1]))
settings.update(scheduleInterval=6, showStatusBarItem=True, showPreferencesWindowOnStartUp=False,
                launchAtLogin=False)
json.dump(settings, open(sys.argv[2], "w"))
PY

start_program
wait_for 30 visible_window Calibration || fail "the preferences window did not open without a tray"
grep -q "No system tray is available" "$log" || fail "the program did not notice the missing tray"
echo "no-tray: passed"
