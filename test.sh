#!/usr/bin/env bash
# Installs what is missing, builds Ostrel and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
source ./scripts/deps.sh
ensure_packages "${OSTREL_PACKAGES[@]}" "${OSTREL_TEST_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DOSTREL_BUILD_TESTS=ON -DOSTREL_BUILD_BENCHMARKS=ON
cmake --build build
./scripts/node-tools.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure
