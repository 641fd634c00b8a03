#!/usr/bin/env bash
# Starts the program from the build tree:  run-program.sh BUILD [ARGUMENTS...]
#
# PortAudio finds an audio device where a JACK server answers or the machine has a sound
# card. Where neither is there (a server or container without sound hardware), a private
# JACK server with the dummy backend is started first, as the audio device the program
# plays into, and stopped by its PID once the program has ended. Its name is printed, so
# that other JACK clients (the simulated controller zef-sim --server NAME) can join it.
#
# An interrupt or terminate signal reaches the program, which closes its main window and
# ends as when its user closes it (the preferences are stored).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
prog="$build/bin/zef-usb"
if [ ! -x "$prog" ]; then
  echo "run: the program is not built in $build"
  exit 1
fi
# Nothing starts a JACK server behind our back (libjack would start the default one).
export JACK_NO_START_SERVER=1

jack_answers() {
  command -v jack_lsp >/dev/null 2>&1 && timeout 5 jack_lsp >/dev/null 2>&1
}
has_sound_card() {
  [ -r /proc/asound/cards ] && grep -q '^ *[0-9]' /proc/asound/cards
}

jack_name=""
jack_pidfile=""
stop_jack() {
  if [ -n "$jack_name" ]; then
    bash "$here/jack-server.sh" stop "$jack_name" "$jack_pidfile"
    rm -f "$jack_pidfile.log"
    jack_name=""
  fi
}

if ! jack_answers && ! has_sound_card; then
  jack_name="zef-usb-$$"
  jack_pidfile=$(mktemp "${TMPDIR:-/tmp}/zef-usb-jack.XXXXXX")
  echo "run: no JACK server and no sound card: starting a private JACK dummy server '$jack_name'"
  if ! bash "$here/jack-server.sh" start "$jack_name" "$jack_pidfile"; then
    rm -f "$jack_pidfile" "$jack_pidfile.log"
    exit 1
  fi
  export JACK_DEFAULT_SERVER="$jack_name"
fi

echo "run: $prog"
"$prog" "${@:2}" &
pid=$!
# Passed on, in case the signal was sent to this script alone.
trap 'kill -TERM "$pid" 2>/dev/null' INT TERM
while :; do
  wait "$pid"
  rc=$?
  kill -0 "$pid" 2>/dev/null || break
done
trap - INT TERM
stop_jack
exit "$rc"
