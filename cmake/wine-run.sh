#!/bin/sh
# Runs a Windows program of the build under wine for the tests: WINE PROGRAM ARGS...
# Its output goes through files, so that wine's background programs, which keep the
# descriptors of the call that started them for as long as the wine server runs,
# never hold a test's own output open (the test would seem never to end).
wine=$1
shift
out=$(mktemp) || exit 1
err=$(mktemp) || { rm -f "$out"; exit 1; }
"$wine" "$@" >"$out" 2>"$err"
status=$?
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $status
