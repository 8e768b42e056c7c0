#!/usr/bin/env bash
# The real binary opens a document given on the command line, draws its page, and quits on Ctrl+Q.
source "$(dirname "$0")/lib.sh"

"$MAKEPDF" "$E2E_DIR/book.pdf" 3 "The quick brown fox" "jumps over the lazy dog"
e2e_start_x
e2e_start_app "$E2E_DIR/book.pdf"
sleep 1
e2e_shot "$E2E_DIR/shot.png"; [ -n "${E2E_KEEP:-}" ] && cp "$E2E_DIR/shot.png" "$E2E_KEEP"
read -r X Y W H < <(e2e_geometry)
colours=$(e2e_colours "$E2E_DIR/shot.png" "${W}x${H}+${X}+${Y}")
[ "$colours" -gt 2 ] || fail "the window shows one flat colour ($colours colours)"

e2e_key ctrl+q
e2e_wait_exit || fail "the program exited with $?"
echo "e2e open: passed"
