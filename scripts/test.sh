#!/usr/bin/env bash
# Sets up, builds in Release into build/ and runs every test through ctest; then builds the
# same tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# them again there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINDREL_SANITIZE=ON -DTINDREL_BUILD_BENCH=OFF
cmake --build build-asan
# the sanitizer options and the leak suppressions come with the tests (tests/CMakeLists.txt)
ctest --test-dir build-asan --output-on-failure -j "$jobs"
