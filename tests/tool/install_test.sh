#!/bin/sh
# Installs the build under a new prefix and runs the installed program from an unrelated folder,
# without the development override, so it must find its trees from its own place.
#   install_test.sh BUILD_DIR SCENARIO
set -eu
build=$1
scenario=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mkdir "$work/elsewhere"
cd "$work/elsewhere"
unset TANDRO_BUILD_DIR
"$work/prefix/bin/springboard-sim" --version
"$work/prefix/bin/springboard-sim" devices | grep -q "^iPad mini .*6.0+$"
"$work/prefix/bin/springboard-sim" run "$scenario" --quiet --out shots
"$work/prefix/bin/springboard-sim" test "$scenario" --devices iphone-4s,ipad-mini --ios 6.0 -j 1 --junit r.xml >/dev/null
grep -q '<testsuites name="springboard-sim" tests="2" failures="0" errors="0"' r.xml
echo "install_test: the installed program ran from $work/elsewhere"
