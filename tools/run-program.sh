#!/usr/bin/env bash
# Starts the program from the build tree; says plainly what it ran.
set -u
build=${1:-build}
prog="$build/bin/zef-usb"
if [ -x "$prog" ]; then
  echo "run: $prog"
  exec "$prog" "${@:2}"
fi
echo "run: the program is not built yet; built everything in $build:"
ls "$build/bin" 2>/dev/null | sed 's/^/  /'
