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
# A report's allocation stack of ten frames is enough to find the place;
# recording thirty for every allocation made the tests a fifth slower.
ASAN_OPTIONS=malloc_context_size=10 ctest --test-dir build-asan --output-on-failure -j "$jobs"

CXX=clang++ cmake -S . -B build-fuzz -G Ninja "${checked_flags[@]}" -DQUORVELLA_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
# The fuzzing run keeps one core busy for its minute: the release build takes
# the other meanwhile, below the fuzzer's priority, so the fuzzer runs about
# as many inputs as it would alone.
nice -n 10 cmake --build build -j "$jobs" > build/release-build.log 2>&1 &
release_build=$!
ctest --test-dir build-fuzz --output-on-failure
if ! wait "$release_build"; then
  cat build/release-build.log
  exit 1
fi
grep -E 'warning:|error:' build/release-build.log || true
ctest --test-dir build --output-on-failure -j "$jobs"
