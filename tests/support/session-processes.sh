# Sourced by the scripts that run a command in a private session: a scratch
# folder $work, the processes started for the session (each pid appended to
# `started`), all stopped at exit, the latest first, with $work removed, and a
# wait on readiness probes.
#
#   runner=<script name>; . session-processes.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/$runner.XXXXXX")
started=()
stop_all() {
  local index
  for ((index = ${#started[@]} - 1; index >= 0; index--)); do
    kill "${started[index]}" 2>/dev/null || true
    wait "${started[index]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to a minute for a readiness probe to succeed: a loaded machine
# (parallel tests on two cores) can take seconds to start a server.
wait_until() {
  local what=$1; shift
  for _ in $(seq 1200); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "$runner: $what did not start" >&2
  cat "$work"/*.log >&2 2>/dev/null || true
  return 1
}

# Runs the session's command in the background, so that a signal to the
# script is handled at once, and exits with its status.
run_command() {
  "$@" &
  started+=($!)
  set +e
  wait "$!"
  local status=$?
  set -e
  exit "$status"
}

# Sets session_user, and as_session_user to the command prefix that runs a
# compositor as that user: the caller, or as root the system user
# spinewise-test (made when missing), since a compositor may refuse root.
unprivileged_session_user() {
  session_user=$(id -un)
  as_session_user=()
  [ "$(id -u)" -eq 0 ] || return 0
  session_user=spinewise-test
  if ! id "$session_user" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
      "$session_user" 2>/dev/null || id "$session_user" >/dev/null 2>&1 ||
      skip "$1 refuses root and no user $session_user could be made"
  fi
  as_session_user=(setpriv --reuid="$session_user" --regid="$session_user" --init-groups --)
}
