# Sourced by the scripts that run the whole program: a private home with its
# own XDG folders under $work, the program's output in $log, the program's
# process in $pid (stopped at exit), starting $program and ending it as the
# desktop would, and the helpers to wait on the screen.
#
#   test_name=<name>; . program-session.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/spinewise-$test_name.XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
log=$work/spinewise.log

fail() { echo "$test_name: $*" >&2; echo "--- program output" >&2; cat "$log" >&2; exit 1; }

# Starts $program in the background, its output added to $log.
start_program() {
  "$program" >>"$log" 2>&1 &
  pid=$!
}
# Ends it with SIGTERM; fails unless it ends well.
stop_program() {
  kill -TERM "$pid"
  wait "$pid" || fail "the program ended with status $? on SIGTERM"
  pid=
}

# Polls `condition` (a shell command) every 0.2 s for up to `seconds`.
wait_for() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}
visible_window() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
no_window() { ! visible_window "$1"; }
# Closes the visible window named `name` as its user would, and waits until it is gone.
close_window() {
  local window
  window=$(xdotool search --onlyvisible --name "^$1\$" | head -1)
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 || true
  wait_for 10 no_window "$1"
}
