# Shared helpers of the end-to-end scripts: a private X server, a private copy of the binary
# (settings.ini lives beside it), and ways to look at what the user would see.
# Source it with the binary and makepdf as $1 and $2.
set -euo pipefail

TINDREL_SRC=$1
MAKEPDF=$2
E2E_DIR=$(mktemp -d)
mkdir -p "$E2E_DIR/bin"
cp "$TINDREL_SRC" "$E2E_DIR/bin/tindrel"
TINDREL="$E2E_DIR/bin/tindrel"
XVFB_PID=
APP_PID=

e2e_cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a free display and exports DISPLAY.
e2e_start_x() {
    local fd_file="$E2E_DIR/display"
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$fd_file" 2>"$E2E_DIR/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.1
    done
    [ -s "$fd_file" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$fd_file")"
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

# Photographs the whole screen into the file given.
e2e_shot() {
    import -window root "$1"
}

# The window's geometry as "X Y W H".
e2e_geometry() {
    xdotool getwindowgeometry --shell "$WINDOW" | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/{printf "%s ", $2} END{print ""}'
}

# The colour of one pixel of a photograph, as "#rrggbb".
e2e_pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6 | sed 's/^/#/' | tr 'A-F' 'a-f'
}

# Number of distinct colours within a region WxH+X+Y of a photograph.
e2e_colours() {
    convert "$1" -crop "$2" +repage -format %k info:
}
