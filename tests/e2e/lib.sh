# Shared helpers of the end-to-end scripts: a private X server, a private copy of the binary
# (settings.ini lives beside it), and ways to look at what the user would see.
# Source it with the binary and makepdf as $1 and $2.
set -euo pipefail

TINDREL_SRC=$1
MAKEPDF=$2
# MuPDF's own drawing of a page, built beside makepdf: renderpage IN PAGE DPI OUT.png
RENDERPAGE="$(dirname "$MAKEPDF")/renderpage"
E2E_DIR=$(mktemp -d)
mkdir -p "$E2E_DIR/bin"
cp "$TINDREL_SRC" "$E2E_DIR/bin/tindrel"
TINDREL="$E2E_DIR/bin/tindrel"
XVFB_PID=
WM_PID=
APP_PID=

e2e_cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT
# a command that fails outside a test ends the script: say which
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

fail() {
    echo "FAIL: $*" >&2
    # E2E_KEEP names a place for the last photograph, to see what went wrong
    local shot
    for shot in "$E2E_DIR"/shot.*; do
        [ -n "${E2E_KEEP:-}" ] && [ -f "$shot" ] && convert "$shot" "$E2E_KEEP.failed.png"
    done
    exit 1
}

# Starts Xvfb on a free display and exports DISPLAY. The server keeps its screen in the file
# E2E_FRAMEBUFFER (XWD format): copying it is a photograph far cheaper than asking the server for one.
# It does not reset when its last client leaves, so a program started again right after the previous
# one quit finds it ready.
E2E_FRAMEBUFFER="$E2E_DIR/Xvfb_screen0"
e2e_start_x() {
    local fd_file="$E2E_DIR/display"
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -fbdir "$E2E_DIR" -noreset -nolisten tcp >"$fd_file" 2>"$E2E_DIR/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    [ -s "$fd_file" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fd_file")"
}

# Starts the window manager named ($1, e.g. icewm) on the X server and waits until it manages the screen.
e2e_start_wm() {
    "$1" >"$E2E_DIR/wm.log" 2>&1 &
    WM_PID=$!
    e2e_wait_for 10 "$1 to manage the screen" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# Ends the window manager that e2e_start_wm started, so that another can take the screen.
e2e_stop_wm() {
    kill "$WM_PID"
    wait "$WM_PID" || true
    WM_PID=
    # the property outlives its manager and would announce the next one before it is there
    xprop -root -remove _NET_SUPPORTING_WM_CHECK
}

# The window's _NET_WM_STATE as the manager keeps it, e.g. "_NET_WM_STATE_MAXIMIZED_VERT, ...", or "".
e2e_wm_state() {
    xprop -id "$WINDOW" _NET_WM_STATE | sed -n 's/^_NET_WM_STATE(ATOM) = //p'
}

# Starts the program with the given arguments and waits for its window; sets WINDOW.
e2e_start_app() {
    QT_QPA_PLATFORM=xcb "$TINDREL" "$@" >"$E2E_DIR/app.log" 2>&1 &
    APP_PID=$!
    WINDOW=
    for _ in $(seq 150); do
        WINDOW=$(xdotool search --onlyvisible --class tindrel 2>/dev/null | head -n1 || true)
        [ -n "$WINDOW" ] && break
        kill -0 "$APP_PID" 2>/dev/null || fail "the program exited early: $(cat "$E2E_DIR/app.log")"
        sleep 0.1
    done
    [ -n "$WINDOW" ] || fail "no window appeared"
    sleep 0.5
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
    sleep 0.3
}

# Sends keys to the focused window, e.g. e2e_key ctrl+q
e2e_key() {
    xdotool key --clearmodifiers "$@"
    sleep 0.3
}

# Waits for the program to exit and returns its exit code.
e2e_wait_exit() {
    local code=0
    for _ in $(seq 100); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$APP_PID" 2>/dev/null && fail "the program did not exit"
    wait "$APP_PID" || code=$?
    APP_PID=
    return $code
}

# Double-clicks button 1 at $1,$2, e.g. on the title bar to maximise or restore the window.
e2e_double_click() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool click --repeat 2 --delay 60 1
    sleep 0.8
}

# Presses button 1 at (x1, y1), moves in two steps to (x2, y2) and releases there.
e2e_drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4
    xdotool mousemove "$x1" "$y1"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mousemove $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
    sleep 0.2
    xdotool mousemove "$x2" "$y2"
    sleep 0.2
    xdotool mouseup 1
    sleep 0.5
}

# Photographs the whole screen into the file given.
e2e_shot() {
    import -window root "$1"
}

# The window's geometry as "X Y W H".
e2e_geometry() {
    xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/{printf "%s ", $2} END{print ""}'
}

# Moves the window to $1,$2 and sizes it $3 x $4, and waits until the server reports it so.
e2e_place() {
    xdotool windowmove --sync "$WINDOW" "$1" "$2" 2>/dev/null || xdotool windowmove "$WINDOW" "$1" "$2"
    xdotool windowsize --sync "$WINDOW" "$3" "$4" 2>/dev/null || xdotool windowsize "$WINDOW" "$3" "$4"
    e2e_wait_for 5 "the window at $1,$2 sized $3x$4" test "$(e2e_geometry)" = "$1 $2 $3 $4 "
}

# The colour of one pixel of a photograph, as "#rrggbb".
e2e_pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | sed 's/^/#/' | tr 'A-F' 'a-f'
}

# Number of distinct colours within a region WxH+X+Y of a photograph.
e2e_colours() {
    convert "$1" -crop "$2" +repage -format %k info:
}

# Runs the command given until it succeeds, for at most $1 seconds; fails naming $2 when it never does.
e2e_wait_for() {
    local limit=$1 what=$2
    shift 2
    local end=$((SECONDS + limit))
    until "$@"; do
        [ -z "$APP_PID" ] || kill -0 "$APP_PID" 2>/dev/null || fail "the program exited while waiting for $what"
        [ "$SECONDS" -lt "$end" ] || fail "waited ${limit}s for $what"
        sleep 0.1
    done
}

# Gives the main window the keyboard again: without a window manager nobody else does, e.g. after a dialog.
e2e_focus() {
    xdotool windowfocus --sync "$WINDOW" 2>/dev/null || xdotool windowfocus "$WINDOW"
    sleep 0.2
}

# Waits for the dialog titled exactly $1 to show and gives it the keyboard; sets DIALOG.
e2e_wait_dialog() {
    DIALOG=$(timeout 15 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$DIALOG" ] || fail "no dialog '$1' appeared"
    xdotool windowfocus --sync "$DIALOG" 2>/dev/null || xdotool windowfocus "$DIALOG"
    sleep 0.2
}

# Screen centres "X Y", left to right, of the buttons in the lowest row of things drawn in window $1:
# the button box of a dialog.
e2e_dialog_buttons() {
    local shot="$E2E_DIR/dialog.png" X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    e2e_shot "$shot"
    convert "$shot" -crop "${WIDTH}x60+${X}+$((Y + HEIGHT - 60))" +repage -compress none ppm:- |
        awk -v ox="$X" -v oy="$((Y + HEIGHT - 60))" '
        /^#/ { next }
        ++k <= 3 { if (k == 2) { w = $1; h = $2 } next }
        { for (f = 1; f <= NF; f++) v[n++] = $f }
        END {
            # each row against its own first pixel, the dialog background; the size grip is left out
            for (y = 0; y < h; y++) {
                b = 3 * y * w; c = 0
                for (x = 0; x < w - 20; x++) {
                    i = b + 3 * x
                    d[y, x] = (v[i] != v[b] || v[i + 1] != v[b + 1] || v[i + 2] != v[b + 2])
                    c += d[y, x]
                }
                cnt[y] = c
            }
            for (bot = h - 1; bot >= 0 && cnt[bot] < 20; bot--) ;
            for (top = bot; top >= 0 && cnt[top] >= 20; top--) ;
            if (bot < 0) exit
            mid = int((top + 1 + bot) / 2); run = 0
            for (x = 0; x <= w - 20; x++) {
                on = x < w - 20 && d[mid, x]
                if (on && !run) { run = 1; s = x }
                if (!on && run) { run = 0; printf "%d %d\n", ox + int((s + x - 1) / 2), oy + mid }
            }
        }'
}

# The page in a photograph, as "LEFT TOP RIGHT BOTTOM" inside the window's rectangle WxH+X+Y, or
# "-1 -1 -1 -1". The page is the tallest band of rows rich in pure white (200 pixels or more), and within
# it the columns that are mostly white; single white lines (frames, borders) and sparse white text
# elsewhere in the window do not count. ImageMagick averages the rows and columns, which keeps it fast.
e2e_find_page() {
    local white="$E2E_DIR/white.miff" w=${2%%x*} h=${2#*x} top bottom
    h=${h%%+*}
    read -r top bottom < <(convert "$1" -crop "$2" +repage -fill black +opaque "#FFFFFF" -colorspace gray \
        -write "$white" -scale "1x${h}!" -depth 16 -compress none pgm:- |
        awk -v w="$w" '/^#/ { next }
        ++k <= 3 { next }
        { for (f = 1; f <= NF; f++) row[n++] = $f }
        END {
            best = 0; run = 0
            for (y = 0; y < n; y++) {
                if (row[y] / 65535 * w >= 199.5) {
                    if (run == 0) start = y
                    run++
                    if (run > best) { best = run; top = start; bottom = y }
                } else {
                    run = 0
                }
            }
            if (best == 0) print -1, -1; else print top, bottom
        }')
    if [ "$top" -lt 0 ]; then
        echo "-1 -1 -1 -1"
        return
    fi
    convert "$white" -crop "${w}x$((bottom - top + 1))+0+${top}" +repage -scale "${w}x1!" -depth 16 \
        -compress none pgm:- | awk -v top="$top" -v bottom="$bottom" '/^#/ { next }
        ++k <= 3 { next }
        { for (f = 1; f <= NF; f++) col[n++] = $f }
        END {
            left = -1
            for (x = 0; x < n; x++) if (col[x] > 32767) { if (left < 0) left = x; right = x }
            if (left < 0) print -1, -1, -1, -1; else print left, top, right, bottom
        }'
}
