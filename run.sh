#!/usr/bin/env bash
# Installs what is missing, builds Ostrel and runs it with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/deps.sh"
ensure_packages >&2

cmake -S "$here" -B "$here/build" -G Ninja -DOSTREL_BUILD_TESTS=ON >&2
cmake --build "$here/build" --target ostrel >&2
exec "$here/build/ostrel" "$@"
