#!/bin/sh
# Runs one test binary with a HOME and XDG folders of its own, removed afterwards.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kvadrik-test.XXXXXX") || exit 1
mkdir -p "$tmp/home" "$tmp/config" "$tmp/runtime" && chmod 700 "$tmp/runtime"
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" "$@"
rc=$?
rm -rf "$tmp"
exit $rc
