#!/usr/bin/env bash
# Runs a command on a private session bus that activates no service installed
# on the machine (tests/support/private-bus.conf has no service folders).
#
#   run-with-private-bus.sh COMMAND [ARGUMENT...]
set -euo pipefail
exec dbus-run-session --config-file="$(dirname "$0")/private-bus.conf" -- "$@"
