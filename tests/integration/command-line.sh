#!/usr/bin/env bash
# --help, --version, a wrong option and --check-posture, with no display and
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

run --check-posture
[ "$status" = 1 ] || fail "--check-posture without a session bus ended with $status"
[ -z "$out" ] || fail "--check-posture printed on stdout: $out"
case "$err" in "spinewise: the session bus cannot be reached"*) ;; *) fail "--check-posture said: $err" ;; esac

left=$(find "$work" -mindepth 1 -not -path "$work/out" -not -path "$work/err" \
         -not -path "$HOME" -not -path "$XDG_RUNTIME_DIR")
[ -z "$left" ] || fail "the program created: $left"
echo "command-line: passed"
