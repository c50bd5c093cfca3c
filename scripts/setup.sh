#!/bin/sh
# Installs every Debian package the project builds, tests and renders with.
# Safe to run again: apt-get skips what is already there.
set -eu
PACKAGES="build-essential cmake ninja-build clang libclang-rt-14-dev pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev \
  libplist-dev libcairo2-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev libgif-dev fonts-dejavu-core \
  nlohmann-json3-dev libcli11-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  apt-get update -q
  apt-get install -y -q --no-install-recommends $missing
fi
