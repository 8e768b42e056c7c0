#!/usr/bin/env bash
# Installs, on Debian 12 as root, every package that building, running and testing need;
# does nothing when they are all there already. With --fuzz it adds what the libFuzzer targets
# need.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev
    libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev
    libharfbuzz-dev libfreetype-dev libjpeg-dev zlib1g-dev
    xvfb xauth xdotool imagemagick xclip
    # a window manager with its own record of the normal size, for restoring from maximised
    icewm
    # a window manager that places windows and takes them into its frame before placing it, for the first show
    openbox
    # the toolkit's own platform on a Wayland desktop, and a compositor to test the window under it
    qt6-wayland weston
    # a window manager that maximises one axis at a time, and the tool that asks it to from the tests
    fluxbox wmctrl
    # DejaVu has no Chinese, Japanese or Korean glyphs: without a second font the panels show a
    # book's CJK titles as empty boxes
    fonts-dejavu-core fonts-wqy-microhei
)
# clang leaves the runtimes of libFuzzer and the sanitizers to a package it only recommends
if [ "${1:-}" = --fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    apt_get=(apt-get)
    [ "$(id -u)" -eq 0 ] || apt_get=(sudo apt-get)
    "${apt_get[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive "${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
