#!/usr/bin/env bash
# Installs the npm packages that the tests check the Mermaid export with into build/node-tools, at
# fixed versions: Mermaid's parser with the DOM it needs, and mermaid-cli, which renders through
# Debian's chromium (so puppeteer downloads no browser of its own). Needs node and npm
# (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/node-tools
wanted="mermaid@11.17.2 jsdom@26.1.0 @mermaid-js/mermaid-cli@11.17.0"
if [ -f "$dir/installed" ] && [ "$(cat "$dir/installed")" = "$wanted" ]; then
  exit 0
fi
mkdir -p "$dir"
[ -f "$dir/package.json" ] || echo '{"private": true}' > "$dir/package.json"
# shellcheck disable=SC2086
PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$dir" --no-audit --no-fund --save-exact $wanted
echo "$wanted" > "$dir/installed"
