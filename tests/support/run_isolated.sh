#!/bin/sh
# Runs one test binary with a HOME and XDG folders of its own, removed afterwards. The synth loads
# the small SoundFont unless a test names another (Debian's default may be the 148 MB one), and
# no test reaches the desktop's sound server.
set -u
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kvadrik-test.XXXXXX") || exit 1
mkdir -p "$tmp/home" "$tmp/config" "$tmp/runtime" && chmod 700 "$tmp/runtime"
small=/usr/share/sounds/sf2/TimGM6mb.sf2
if [ -z "${KVADRIK_SOUNDFONT:-}" ] && [ -f "$small" ]; then
  KVADRIK_SOUNDFONT=$small
  export KVADRIK_SOUNDFONT
fi
HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/runtime" \
  PULSE_SERVER=unix:/nonexistent/kvadrik-test-pulse "$@"
rc=$?
rm -rf "$tmp"
exit $rc
