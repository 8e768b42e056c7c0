#!/usr/bin/env bash
# Regenerates appicon.ico from appicon.svg (needs ImageMagick); the .ico is committed so the
# build itself needs no converter.
set -euo pipefail
cd "$(dirname "$0")"
convert -background none appicon.svg -define icon:auto-resize=256,128,64,48,32,16 appicon.ico
