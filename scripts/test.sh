#!/usr/bin/env bash
# Sets up, builds and runs every test: the search core under AddressSanitizer
# and UndefinedBehaviorSanitizer, a bounded fuzzing run, then the whole
# program's tests in a release build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Line tables are all a sanitizer's report needs, and they build much faster
# than full debugging information.
checked_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

cmake -S . -B build-asan -G Ninja "${checked_flags[@]}" \
  -DQUORVELLA_CORE_ONLY=ON -DQUORVELLA_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs"

CXX=clang++ cmake -S . -B build-fuzz -G Ninja "${checked_flags[@]}" -DQUORVELLA_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
