#!/bin/sh
# Installs every Debian package the project builds, tests and renders with.
# Safe to run again: apt-get skips what is already there.
set -eu
PACKAGES="build-essential cmake ninja-build clang libclang-rt-14-dev pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev \
  libplist-dev libcairo2-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev libgif-dev fonts-dejavu-core \
  nlohmann-json3-dev libcli11-dev dpkg-dev file python3 libboost-dev \
  chromium chromium-driver"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# Node may come from elsewhere with its own npm, which Debian's npm package conflicts with: ask for
# Debian's only when there is no npm at all.
command -v npm >/dev/null 2>&1 || missing="$missing nodejs npm"
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  apt-get update -q
  apt-get install -y -q --no-install-recommends $missing
fi
# The browser tests' driver, exactly as locked; it drives the system's chromium and downloads no
# browser of its own.
browser_tests="$(cd "$(dirname "$0")/.." && pwd)/tests/browser"
if [ ! -d "$browser_tests/node_modules/playwright-core" ]; then
  (cd "$browser_tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
fi
