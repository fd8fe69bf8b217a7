#!/bin/sh
# Stands in for the web browser of the test prefix: Wine's winebrowser runs it with the
# address to open, and it only appends that address, one a line, to $QUIL_BROWSER_RECORD.
[ -n "${QUIL_BROWSER_RECORD:-}" ] || exit 1
printf '%s\n' "$*" >>"$QUIL_BROWSER_RECORD"
