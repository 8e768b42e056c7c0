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
# an allocation too large to make returns null, as it does outside the sanitizer, so MuPDF's
# own out-of-memory error is what the engine tests see for a pixmap that cannot be made
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:allocator_may_return_null=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs"
