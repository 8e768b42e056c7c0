#!/usr/bin/env bash
# Sets up, builds in Release into build/ and starts the reader, on the document given if any.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target tindrel
exec build/tindrel "$@"
