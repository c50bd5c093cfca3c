#!/bin/sh
# Installs what is missing, builds, and runs the demo: a simulated iPhone 5 on iOS 6.0 with the
# panel opened, used and dismissed. Pictures and a recording land in ./demo-out.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
exec build/tools/springboard-sim/springboard-sim demo --out demo-out "$@"
