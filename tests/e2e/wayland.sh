#!/usr/bin/env bash
# The program on the toolkit's Wayland platform under weston: weston's X11 backend runs inside Xvfb, so that
# xdotool's input reaches it and its screen is Xvfb's. Every way between normal, maximised and full screen
# keeps the program running and brings the window back at its normal size; the title bar moves the window
# and the left edge resizes it from the left, through the compositor; Ctrl+Q keeps the stored position,
# which a Wayland client cannot know. A Wayland client cannot read where its window is either: the window is
# found in photographs of the screen, as what differs from weston's background.
if ! command -v weston >/dev/null; then
    echo "SKIP: weston is not installed"
    exit 77
fi
source "$(dirname "$0")/lib.sh"

SETTINGS="$E2E_DIR/bin/settings.ini"
BACKGROUND="#204060"
PANEL="#102030"
# the title bar in the default dark theme, which covers the panel in full screen
TITLE_BAR="#2a2a2a"
# weston's panel along the top; the work area of a maximised window lies below it
PANEL_HEIGHT=32
MAXIMISED="0 $PANEL_HEIGHT 1280 $((1024 - PANEL_HEIGHT))"
"$MAKEPDF" "$E2E_DIR/a.pdf" 8 "Alpha book"
e2e_start_x

export XDG_RUNTIME_DIR="$E2E_DIR/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cat >"$E2E_DIR/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff${BACKGROUND#\#}
panel-color=0xff${PANEL#\#}
animation=none
close-animation=none
startup-animation=none
focus-animation=none
locking=false
EOF
export WAYLAND_DISPLAY=wayland-e2e
# the compositor takes the window manager's place, and its end
weston --backend=x11-backend.so --use-pixman --width=1280 --height=1024 --socket="$WAYLAND_DISPLAY" \
    --config="$E2E_DIR/weston.ini" --log="$E2E_DIR/weston.log" >/dev/null 2>&1 &
WM_PID=$!
pixel_at() { e2e_pixel "xwd:$E2E_FRAMEBUFFER" "$1" "$2"; }
panel_shown() { [ "$(pixel_at 400 16)" = "$PANEL" ]; }
desktop_drawn() { [ "$(pixel_at 640 600)" = "$BACKGROUND" ] && [ "$(pixel_at 400 16)" = "$PANEL" ]; }
e2e_wait_for 20 "weston's desktop" desktop_drawn

# The window's rectangle "X Y W H" below the panel, or "none". The pointer rests on the panel, away from it.
geometry() {
    xdotool mousemove 640 1
    sleep 0.2
    convert "xwd:$E2E_FRAMEBUFFER" -crop "1280x$((1024 - PANEL_HEIGHT))+0+$PANEL_HEIGHT" +repage \
        -fill black -opaque "$BACKGROUND" -fill white +opaque black -bordercolor black -border 1 -format %@ info: \
        2>/dev/null | awk -F'[x+]' -v top="$PANEL_HEIGHT" \
        '$1 > 0 { print $3 - 1, $4 - 1 + top, $1, $2; next } { print "none" }'
}
# Waits until the window is at "$1" and the panel shows (or, with $3 "full", is covered); fails naming $2.
wait_at() {
    local end=$((SECONDS + 20)) want_panel=$PANEL
    [ "${3:-}" = full ] && want_panel=$TITLE_BAR
    until [ "$(geometry)" = "$1" ] && [ "$(pixel_at 400 16)" = "$want_panel" ]; do
        kill -0 "$APP_PID" 2>/dev/null || fail "$2: the program exited: $(cat "$E2E_DIR/app.log")"
        [ "$SECONDS" -lt "$end" ] || fail "$2: the window is at $(geometry), panel $(pixel_at 400 16), expected $1"
        sleep 0.2
    done
}
# Waits until the window, wherever it is, is $1 x $2 and the panel shows; fails naming $3.
wait_sized() {
    local end=$((SECONDS + 20))
    until read -r _ _ W H < <(geometry) && [ "$W $H" = "$1 $2" ] && panel_shown; do
        kill -0 "$APP_PID" 2>/dev/null || fail "$3: the program exited: $(cat "$E2E_DIR/app.log")"
        [ "$SECONDS" -lt "$end" ] || fail "$3: the window is at $(geometry), expected the size $1 x $2"
        sleep 0.2
    done
}
start_app() {
    QT_QPA_PLATFORM=wayland "$TINDREL" "$@" >"$E2E_DIR/app.log" 2>&1 &
    APP_PID=$!
}
# the "[]" button and the caption of a window at $1,$2 that is $3 wide
click_maximise_button() {
    xdotool mousemove $(($1 + $3 - 52)) $(($2 + 16))
    sleep 0.3
    xdotool click 1
}
double_click_title() { e2e_double_click $(($1 + $3 / 2)) $(($2 + 16)); }
# presses button 1 at $1,$2, moves by $3,$4 and releases
drag() { e2e_drag "$1" "$2" $(($1 + $3)) $(($2 + $4)); }
stored_window() { sed -n '/^\[Window\]/,/^\[/p' "$SETTINGS" | grep -E '^(isMaximized|position|size)=' | tr '\n' ' '; }

# A normal start from a stored geometry: the compositor places the window, at the stored size.
printf '[Window]\nisMaximized=false\nposition=@Point(400 50)\nsize=@Size(800 500)\n' >"$SETTINGS"
start_app "$E2E_DIR/a.pdf"
wait_sized 800 500 "the normal start"
read -r X Y W H < <(geometry)

# The title bar moves the window with the pointer, and the left edge resizes it from the left. Weston puts a new
# window at a random place: the drag goes towards the middle of the screen.
DX=200 DY=100
[ $((X + W / 2)) -lt 640 ] || DX=-200
[ $((Y + H / 2)) -lt 528 ] || DY=-100
drag $((X + W / 2)) $((Y + 16)) $DX $DY
X=$((X + DX)) Y=$((Y + DY))
wait_at "$X $Y $W $H" "title-bar drag by $DX,$DY"
drag $((X + 2)) $((Y + H / 2)) 100 0
X=$((X + 100)) W=$((W - 100))
wait_at "$X $Y $W $H" "left-edge drag by 100"
NORMAL="$X $Y $W $H"

# "[]", a double-click and F11 each way, and "[]" in full screen, which maximises
click_maximise_button $X $Y $W
wait_at "$MAXIMISED" "maximised by []"
click_maximise_button $MAXIMISED
wait_at "$NORMAL" "restored by []"
double_click_title $X $Y $W
wait_at "$MAXIMISED" "maximised by a double-click"
double_click_title $MAXIMISED
wait_at "$NORMAL" "restored by a double-click"
e2e_key F11
wait_at "$MAXIMISED" "full screen by F11" full
e2e_key F11
wait_at "$NORMAL" "back from full screen by F11"
e2e_key F11
wait_at "$MAXIMISED" "full screen by F11 again" full
click_maximise_button 0 0 1280
wait_at "$MAXIMISED" "maximised by [] in full screen"
click_maximise_button $MAXIMISED
wait_at "$NORMAL" "restored by [] after full screen"

# the compositor's place is not the program's to store; the size is
e2e_key ctrl+q
e2e_wait_exit || fail "the first run exited with $?: $(cat "$E2E_DIR/app.log")"
[ "$(stored_window)" = "isMaximized=false position=@Point(400 50) size=@Size(700 500) " ] ||
    fail "after the first run settings.ini holds $(stored_window)"

# A maximised start: restored, the window has the stored size.
printf '[Window]\nisMaximized=true\nposition=@Point(400 50)\nsize=@Size(900 600)\n' >"$SETTINGS"
start_app
wait_at "$MAXIMISED" "the maximised start"
click_maximise_button $MAXIMISED
wait_sized 900 600 "restored from the maximised start"
e2e_key ctrl+q
e2e_wait_exit || fail "the maximised start exited with $?: $(cat "$E2E_DIR/app.log")"
[ "$(stored_window)" = "isMaximized=false position=@Point(400 50) size=@Size(900 600) " ] ||
    fail "after the maximised start settings.ini holds $(stored_window)"
echo "PASS"
