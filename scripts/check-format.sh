#!/usr/bin/env bash
# Fails when a C++ file of src/, tests/, bench/ or fuzz/ differs from what clang-format makes of
# it with the repository's .clang-format; names each such file. Fast: no build needed.
# Fix a file with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
# The files are formatted with Debian's clang-format (version 14); another version may break lines
# differently. CLANG_FORMAT names another program.
format=${CLANG_FORMAT:-clang-format}
if [ -z "${CLANG_FORMAT:-}" ]; then
    source ./scripts/deps.sh
    ensure_packages clang-format
fi
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
                                      'fuzz/*.cpp' 'fuzz/*.h')
status=0
for f in "${files[@]}"; do
    if ! "$format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
        echo "check-format: $f differs from .clang-format" >&2
        status=1
    fi
done
exit $status
