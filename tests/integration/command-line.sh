#!/usr/bin/env bash
# --help, --version, a wrong option, --check-posture and --stats, with no display and
# no session bus at all: each answers and ends without creating the lock, the
# settings or any folder of its own.
#
#   command-line.sh <spinewise executable> <expected version>
set -euo pipefail

program=$1
version=$2

work=$(mktemp -d "${TMPDIR:-/tmp}/spinewise-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime \
       XDG_CACHE_HOME=$work/cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS

fail() { echo "command-line: $*" >&2; exit 1; }

# Runs the program with the arguments; sets status, out and err.
run() {
  status=0
  "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

run --help
[ "$status" = 0 ] || fail "--help ended with $status: $err"
case "$out" in Usage:*--check-posture*"status 1 when Spinewise is not running"*--version*) ;;
  *) fail "--help printed: $out" ;; esac
[ -z "$err" ] || fail "--help wrote on stderr: $err"

run --version
[ "$status" = 0 ] || fail "--version ended with $status: $err"
[ "$out" = "Spinewise $version" ] || fail "--version printed: $out"

run --bogus
[ "$status" = 2 ] || fail "an unknown option ended with $status"
[ -z "$out" ] || fail "an unknown option printed on stdout: $out"
case "$err" in *"unknown option: --bogus"*) ;; *) fail "an unknown option said: $err" ;; esac

# Qt's own options are no usage errors.
run -style Fusion -reverse --version
[ "$status" = 0 ] || fail "Qt's options with --version ended with $status: $err"
[ "$out" = "Spinewise $version" ] || fail "Qt's options with --version printed: $out"
run --help -style
[ "$status" = 0 ] || fail "--help after Qt's option ended with $status: $err"
run -style
[ "$status" = 2 ] || fail "a Qt option without its value ended with $status"
case "$err" in *"option -style needs a value"*) ;; *) fail "a Qt option without its value said: $err" ;; esac

run --check-posture
[ "$status" = 1 ] || fail "--check-posture without a session bus ended with $status"
[ -z "$out" ] || fail "--check-posture printed on stdout: $out"
case "$err" in "spinewise: the session bus cannot be reached"*) ;; *) fail "--check-posture said: $err" ;; esac

run --stats
[ "$status" = 0 ] || fail "--stats without a settings file ended with $status: $err"
case "$out" in "Today: nothing watched yet"*"Last 7 days:"*) ;; *) fail "--stats without a settings file printed: $out" ;; esac

left=$(find "$work" -mindepth 1 -not -path "$work/out" -not -path "$work/err" \
         -not -path "$HOME" -not -path "$XDG_RUNTIME_DIR")
[ -z "$left" ] || fail "the program created: $left"

# --stats reads the settings file and leaves it and its folder as they were:
# a correct and a poor entry of 5 minutes each, until now, in live mode.
folder=$XDG_DATA_HOME/com.brightfold.spinewise
mkdir -p "$folder"
now=$(( $(date +%s) - 978307200 ))
cat >"$folder/preferences.plist" <<SETTINGS
{"scheduleInterval": 0, "correctPostureTime": 5, "poorPostureTime": 2, "unknownPostureTime": 10,
 "eyeLevelInPercent": 0.5, "notificationColor": {"red": 1, "green": 0, "blue": 0, "alpha": 1},
 "notificationTransparency": 0.5, "playNotificationSound": true, "notificationSoundFilename": "Basso",
 "showStatusBarItem": true, "showPreferencesWindowOnStartUp": false, "launchAtLogin": false,
 "history": [{"state": "correct", "start": $((now - 600))}, {"state": "poor", "start": $((now - 300))}]}
SETTINGS
touch -d '2026-01-02 03:04:05' "$folder/preferences.plist"
before=$(cd "$folder" && ls -la --time-style=full-iso && sha256sum preferences.plist)

run --stats --json
[ "$status" = 0 ] || fail "--stats --json ended with $status: $err"
python3 - "$out" <<'CHECK' || fail "--stats --json printed: $out"
import json, sys
report = json.loads(sys.argv[1])
days = report["days"]
assert len(days) == 7 and days[0] == report["today"], report
assert all(set(day) >= {"date", "goodPercent", "watchedSeconds"} for day in days), report
# The 10 minutes fall on today, or on today and yesterday around midnight.
assert 599 <= sum(day["watchedSeconds"] for day in days) <= 601, report
CHECK
run --stats
[ "$status" = 0 ] || fail "--stats ended with $status: $err"
case "$out" in "Today: "*"Last 7 days:"*" watched"*) ;; *) fail "--stats printed: $out" ;; esac
after=$(cd "$folder" && ls -la --time-style=full-iso && sha256sum preferences.plist)
[ "$before" = "$after" ] || fail "--stats changed the settings folder: $before // $after"

echo "{ not json" >"$folder/preferences.plist"
run --stats --json
[ "$status" = 1 ] || fail "--stats on a broken settings file ended with $status"
[ -z "$out" ] || fail "--stats on a broken settings file printed: $out"
case "$err" in "spinewise: cannot read $folder/preferences.plist"*) ;; *) fail "--stats said: $err" ;; esac
[ -f "$folder/preferences.plist" ] || fail "--stats moved the broken settings file away"
# Qt's options reach Qt: a platform that does not exist ends the program in
# Qt, naming it, before any window.
ulimit -c 0
run -platform no-such-platform
[ "$status" != 0 ] && [ "$status" != 2 ] || fail "-platform no-such-platform ended with $status: $err"
case "$err" in *'"no-such-platform"'*) ;; *) fail "-platform no-such-platform said: $err" ;; esac
echo "command-line: passed"
