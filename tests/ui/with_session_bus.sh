#!/bin/sh
# Runs a command on a D-Bus session bus of its own, with a runtime folder of its own (mode
# 0700), where the accessibility bus that the session starts puts its socket: tests running
# side by side share neither. Both end when the command does.
# Usage: with_session_bus.sh COMMAND [ARGUMENTS...]
set -eu
runtime=$(mktemp -d)
chmod 0700 "$runtime"
trap 'rm -rf "$runtime"' EXIT INT TERM
XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$@"
